// Import of the default configurations: the package, default image and
// default package files (the console's exports of SWPKGS, DEFIMAGE and
// DEFSWPKG) replace the default images and default packages completely and
// replace or add the packages they name, all in one transaction.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/fs/files/file_content.h"
#include "platform/odbc/connection.h"
#include "platform/odbc/folded_key.h"
#include "platform/odbc/statement/value_text.h"
#include "platform/text/format.h"
#include "services/dbif/operations/DBManager.h"
#include "services/dbif/operations/ImportFileText.h"
#include "services/dbif/database/NTTransaction.h"
#include "services/dbif/database/SqlText.h"
#include "services/dbif/Vosk.h"

namespace {

using tolmira::text::format;

// How a field of an import line is written.
enum class FieldKind {
  Key,     // bound exactly as it stands (the package name, also the key of its delete)
  Text,    // through the value appender: NULL when empty, quotes removed
  Number,  // a 32-bit number; anything else, an empty field too, refuses the file
};

struct ImportColumn {
  const wchar_t* name;
  FieldKind kind;
};

struct ImportKind {
  const wchar_t* insert;  // the INSERT up to its rows of values
  std::span<const ImportColumn> columns;
  // The DELETE of the rows whose first field a line names, up to its list of
  // keys; null for none.
  const wchar_t* deleteByKeys;
};

// Lines whose rows one statement writes (and whose keys one delete names):
// up to nine hundred values, well within both engines' limits.
constexpr std::size_t kLinesPerStatement = 100;

constexpr ImportColumn kPackageColumns[] = {
    {L"SWPKGNAM", FieldKind::Key},   {L"SWPKGCAT", FieldKind::Text}, {L"KAVRINPK", FieldKind::Number},
    {L"SWPKGDSC", FieldKind::Text},  {L"SCRIPTFILE", FieldKind::Text}, {L"OS", FieldKind::Text},
    {L"ACTIVE", FieldKind::Number},  {L"INSTYPE", FieldKind::Text},  {L"CLMACADD", FieldKind::Text},
};
constexpr ImportColumn kDefaultImageColumns[] = {
    {L"DEFIMGNUM", FieldKind::Number}, {L"MEDIASIZE", FieldKind::Number}, {L"IMAGENAME", FieldKind::Text},
    {L"GROUP1", FieldKind::Text},      {L"GROUP2", FieldKind::Text},      {L"GROUP3", FieldKind::Text},
    {L"OS", FieldKind::Text},
};
constexpr ImportColumn kDefaultPackageColumns[] = {
    {L"DEFIMGNUM", FieldKind::Number},
    {L"SWPKGNAME", FieldKind::Text},
    {L"SEQUENCE", FieldKind::Number},
};

const ImportKind kPackages{
    L"Insert into SWPKGS (SWPKGNAM,SWPKGCAT,KAVRINPK,SWPKGDSC,SCRIPTFILE,OS,ACTIVE,INSTYPE,CLMACADD) Values ",
    kPackageColumns, L"delete from SWPKGS where SWPKGNAM in ("};
const ImportKind kDefaultImages{L"Insert into DEFIMAGE (DEFIMGNUM,MEDIASIZE,IMAGENAME,GROUP1,GROUP2,GROUP3,OS) Values ",
                                kDefaultImageColumns, nullptr};
const ImportKind kDefaultPackages{L"Insert into DEFSWPKG (DEFIMGNUM,SWPKGNAME,SEQUENCE) Values ",
                                  kDefaultPackageColumns, nullptr};

std::optional<std::int32_t> NumberOf(std::wstring_view field) {
  const std::optional<std::int64_t> number = tolmira::odbc::parse_int64(field);
  if (!number || *number < std::numeric_limits<std::int32_t>::min() ||
      *number > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(*number);
}

// The row of values of one line, "(?, ?, ...)"; nothing, with the last error
// set, when a number field holds no number.
std::optional<CNTStatement> BuildImportRow(const ImportRecord& record, std::wstring_view path,
                                           const ImportKind& kind) {
  CNTStatement statement(L"(");
  for (std::size_t i = 0; i < kind.columns.size(); ++i) {
    const ImportColumn& column = kind.columns[i];
    const std::wstring& field = record.fields[i];
    if (column.kind == FieldKind::Text) {
      AppendSqlValue(statement, L"", field);
      continue;
    }
    if (i > 0) statement.Append(L", ");
    if (column.kind == FieldKind::Key) {
      statement.AppendValue(SqlValue(field));
      continue;
    }
    const std::optional<std::int32_t> number = NumberOf(field);
    if (!number) {
      DBManager().SetLastError(format(L"Line %d of %s: %s holds '%s', which is not a number", record.line, path,
                                      column.name, field));
      return std::nullopt;
    }
    statement.AppendValue(SqlValue(*number));
  }
  statement.Append(L")");
  return statement;
}

// The lines that a keyed import writes: of lines that name the same key (as
// the database compares keys), the last one, which replaces the others as
// it would if each line's row were deleted and inserted in turn.
std::vector<std::size_t> LastLineOfEachKey(CNTDatabase& database, const std::vector<ImportRecord>& records) {
  const tolmira::odbc::Engine engine = database.GetConnection()->dialect().engine();
  std::map<std::wstring, std::size_t> last;
  for (std::size_t i = 0; i < records.size(); ++i) last[tolmira::odbc::folded_key(engine, records[i].fields[0])] = i;
  std::vector<std::size_t> lines;
  for (const auto& [key, line] : last) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Reads one file and writes its lines in the open transaction, a hundred
// lines a statement; 1 or 0 with the last error set.
int ImportFile(CNTDatabase& database, std::wstring_view path, const ImportKind& kind) {
  CDBManager& manager = DBManager();
  const tolmira::fs::Result<std::string> bytes = tolmira::fs::read_file(tolmira::fs::PathText(path));
  if (!bytes) {
    manager.SetLastError(format(L"Fail to open %s to read", path));
    return 0;
  }
  const ImportText text = ParseImportText(*bytes, path);
  if (!text.refusal.empty()) {
    manager.SetLastError(text.refusal);
    return 0;
  }
  if (text.records.empty()) {
    manager.SetLastError(format(L"The import file %s holds no data", path));
    return 0;
  }
  std::vector<CNTStatement> rows;
  for (const ImportRecord& record : text.records) {
    std::optional<CNTStatement> row = BuildImportRow(record, path, kind);
    if (!row) return 0;
    rows.push_back(std::move(*row));
  }
  std::vector<std::size_t> written(rows.size());
  std::iota(written.begin(), written.end(), 0);
  if (kind.deleteByKeys != nullptr) written = LastLineOfEachKey(database, text.records);
  for (std::size_t first = 0; first < written.size(); first += kLinesPerStatement) {
    const std::size_t end = std::min(first + kLinesPerStatement, written.size());
    if (kind.deleteByKeys != nullptr) {
      CNTStatement deletion(kind.deleteByKeys);
      for (std::size_t i = first; i < end; ++i) {
        if (i > first) deletion.Append(L", ");
        deletion.AppendValue(SqlValue(text.records[written[i]].fields[0]));
      }
      deletion.Append(L")");
      if (!manager.ExecSQL(database, deletion)) return 0;
    }
    CNTStatement insert(kind.insert);
    for (std::size_t i = first; i < end; ++i) {
      if (i > first) insert.Append(L", ");
      insert.AppendStatement(rows[written[i]]);
    }
    if (!manager.ExecSQL(database, insert)) return 0;
  }
  return 1;
}

}  // namespace

int DB_ImportFiles(long handle, const wchar_t* packageFile, const wchar_t* defaultImageFile,
                   const wchar_t* defaultPackageFile) {
  CDBManager& manager = DBManager();
  const std::wstring_view paths[] = {packageFile != nullptr ? packageFile : L"",
                                     defaultImageFile != nullptr ? defaultImageFile : L"",
                                     defaultPackageFile != nullptr ? defaultPackageFile : L""};
  for (const std::wstring_view path : paths) {
    if (path.empty()) {
      manager.SetLastError(L"Please provide import files name");
      return 0;
    }
  }
  const std::shared_ptr<CNTDatabase> database = manager.GetDatabase(handle);
  if (!database) return 0;

  CNTTransaction transaction(*database);
  if (!transaction.IsOpen()) {
    manager.SetLastError(database->GetErrorText());
    return 0;
  }
  // A failed statement ends a PostgreSQL transaction, so the first delete
  // cannot be let fail quietly either.
  if (!manager.ExecSQL(*database, L"Delete from DEFSWPKG") || !manager.ExecSQL(*database, L"Delete from DEFIMAGE")) {
    return 0;
  }
  if (!ImportFile(*database, paths[0], kPackages) || !ImportFile(*database, paths[1], kDefaultImages) ||
      !ImportFile(*database, paths[2], kDefaultPackages)) {
    return 0;
  }
  if (!transaction.Commit()) {
    manager.SetLastError(database->GetErrorText());
    return 0;
  }
  return 1;
}
