// The table exports: the chosen packages (SWPKGS), the default packages
// (DEFSWPKG) and the default images (DEFIMAGE) as text files that the
// services' import reads back into a database. They check no user and no
// right, and write no audit row.
//
// The file: one line per row, in the statement's order, without a header;
// the statement's columns in order, separated by ",", each line (the last
// one too) ending in CR LF. A value is the driver's text of the column
// (numbers in decimal, flags as 0 or 1), NULL an empty field; nothing is
// quoted or escaped. The text is written in the platform's 8-bit code page
// (UTF-8), without a byte-order mark.
#include <fcntl.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "dbserver/operations/DatabaseIF.h"
#include "dbserver/recordset/PlainRecordset.h"
#include "dbserver/recordset/SqlTerms.h"
#include "dbserver/operations/StringTable.h"
#include "platform/fs/files/fd_io.h"
#include "platform/fs/paths/path_map.h"
#include "platform/odbc/error.h"
#include "platform/text/text.h"

namespace odbc = tolmira::odbc;
namespace fs = tolmira::fs;

namespace {

// String-table texts.
constexpr unsigned kFailedToCreate = 82;
constexpr unsigned kFailedToExport = 83;
constexpr unsigned kPackagesName = 84;
constexpr unsigned kNoRecordFound = 105;

constexpr std::wstring_view kNoPackagesChosen = L"No software package chosen for the export";
constexpr std::wstring_view kNoFileName = L"No file name given for the export";

// The text of every row of the open statement.
std::wstring ExportText(CPlainRecordset& rows) {
  std::wstring text;
  for (; !rows.IsEOF(); rows.MoveNext()) {
    const std::size_t columns = rows.GetODBCFieldCount();
    for (std::size_t column = 0; column < columns; ++column) {
      text += rows.GetFieldValue(column);
      text += column + 1 < columns ? L"," : L"\r\n";
    }
  }
  return text;
}

// Writes the rows of the statement, with its filter and sort, to the file.
// A failed query writes nothing.
BOOL ExportRows(CDatabaseIF& server, DbConnection* db, std::wstring_view sql, const std::wstring* fileName,
                const SqlTerms& filter, std::wstring_view sort = {}) {
  std::wstring text;
  try {
    CPlainRecordset rows(db);
    rows.SetFilter(filter.text(), filter.parameters());
    rows.m_strSort = sort;
    rows.Open(Recordset::OpenType::snapshot, sql, Recordset::readOnly);
    text = ExportText(rows);
  } catch (const odbc::Error& error) {
    server.SetLastErrorText(error);
    return FALSE;
  }
  return server.WriteExportFile(text, fileName);
}

}  // namespace

BOOL CDatabaseIF::ExportPackages(DbConnection* db, const std::wstring* fileName,
                                 const std::list<std::wstring>* packageNames) {
  if (packageNames == nullptr || packageNames->empty()) {
    SetLastErrorText(kNoPackagesChosen);
    return FALSE;
  }
  SqlTerms chosen(L" Or ");
  for (const std::wstring& name : *packageNames) chosen.Add(L"SWPKGNAM = ?", name);
  return ExportRows(*this, db,
                    L"Select SWPKGNAM,SWPKGCAT,KAVRINPK,SWPKGDSC,SCRIPTFILE,OS,ACTIVE,INSTYPE,CLMACADD from SWPKGS",
                    fileName, chosen, L"SWPKGNAM");
}

BOOL CDatabaseIF::ExportDefSWPkgs(DbConnection* db, const std::wstring* fileName) {
  return ExportRows(*this, db, L"Select DEFIMGNUM,SWPKGNAME,SEQUENCE from DEFSWPKG Order by DEFIMGNUM,SWPKGNAME,SEQUENCE",
                    fileName, SqlTerms(L""));
}

BOOL CDatabaseIF::ExportDefImages(DbConnection* db, const std::wstring* fileName) {
  return ExportRows(*this, db,
                    L"Select DEFIMGNUM,MEDIASIZE,IMAGENAME,GROUP1,GROUP2,GROUP3,OS from DEFIMAGE Order by DEFIMGNUM",
                    fileName, SqlTerms(L""));
}

BOOL CDatabaseIF::WriteExportFile(const std::wstring& text, const std::wstring* fileName) {
  // No rows: an older file of that name stays as it is.
  if (text.empty()) {
    SetLastErrorText(LoadServerString(kNoRecordFound));
    return FALSE;
  }
  if (fileName == nullptr || fileName->empty()) {
    SetLastErrorText(kNoFileName);
    return FALSE;
  }
  // Every character in full, however many bytes it takes.
  const std::string bytes = tolmira::text::narrow(text);

  // An existing file is replaced, not appended to.
  const fs::Result<std::filesystem::path> path = fs::map_path(*fileName);
  fs::UniqueFd file;
  if (path.ok()) file = fs::UniqueFd(::open(path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!file.valid()) {
    SetLastErrorText(FormatServerString(kFailedToCreate, *fileName));
    return FALSE;
  }
  // A failed write leaves the file, possibly incomplete.
  if (fs::write_all(file.get(), bytes) != 0 || file.close() != 0) {
    SetLastErrorText(FormatServerString(kFailedToExport, LoadServerString(kPackagesName), *fileName));
    return FALSE;
  }
  return TRUE;
}
