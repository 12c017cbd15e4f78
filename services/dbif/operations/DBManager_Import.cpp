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
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/fs/files/file_content.h"
#include "platform/odbc/connection.h"
#include "platform/odbc/error.h"
#include "platform/odbc/folded_key.h"
#include "platform/odbc/statement/statement.h"
#include "platform/odbc/statement/value_rows.h"
#include "platform/odbc/statement/value_text.h"
#include "platform/text/format.h"
#include "services/dbif/operations/DBManager.h"
#include "services/dbif/operations/HandleConnection.h"
#include "services/dbif/operations/ImportFileText.h"
#include "services/dbif/operations/VoskErrorText.h"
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
  const wchar_t* insert;  // the INSERT up to the SELECT of its rows
  std::span<const ImportColumn> columns;
  // The DELETE of the rows whose first field a line names, up to its list of
  // keys; null for none.
  const wchar_t* deleteByKeys;
  // The keys the table holds, read before the DELETE so that it names only
  // those; null when there is no DELETE.
  const wchar_t* storedKeys;
  // The number of rows of one key, as the database compares keys; null when
  // there is no DELETE.
  const wchar_t* rowsOfKey;
};

// Lines whose keys one delete names: a hundred values, well within both
// engines' limits. An insert takes as many lines as ValueRows allows.
constexpr std::size_t kKeysPerDelete = 100;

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
    L"Insert into SWPKGS (SWPKGNAM,SWPKGCAT,KAVRINPK,SWPKGDSC,SCRIPTFILE,OS,ACTIVE,INSTYPE,CLMACADD) ",
    kPackageColumns, L"delete from SWPKGS where SWPKGNAM in (", L"select SWPKGNAM from SWPKGS",
    L"select count(*) from SWPKGS where SWPKGNAM = ?"};
const ImportKind kDefaultImages{L"Insert into DEFIMAGE (DEFIMGNUM,MEDIASIZE,IMAGENAME,GROUP1,GROUP2,GROUP3,OS) ",
                                kDefaultImageColumns, nullptr, nullptr, nullptr};
const ImportKind kDefaultPackages{L"Insert into DEFSWPKG (DEFIMGNUM,SWPKGNAME,SEQUENCE) ",
                                  kDefaultPackageColumns, nullptr, nullptr, nullptr};

std::optional<std::int32_t> NumberOf(std::wstring_view field) {
  const std::optional<std::int64_t> number = tolmira::odbc::parse_int64(field);
  if (!number || *number < std::numeric_limits<std::int32_t>::min() ||
      *number > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(*number);
}

// The values of one line's row; nothing, with the last error set, when a
// number field holds no number.
std::optional<std::vector<SqlValue>> ImportRowValues(const ImportRecord& record, std::wstring_view path,
                                                     const ImportKind& kind) {
  std::vector<SqlValue> values;
  for (std::size_t i = 0; i < kind.columns.size(); ++i) {
    const ImportColumn& column = kind.columns[i];
    const std::wstring& field = record.fields[i];
    if (column.kind == FieldKind::Text) {
      values.push_back(StoredValue(field));
    } else if (column.kind == FieldKind::Key) {
      values.emplace_back(field);
    } else if (const std::optional<std::int32_t> number = NumberOf(field)) {
      values.emplace_back(*number);
    } else {
      DBManager().SetLastError(format(L"Line %d of %s: %s holds '%s', which is not a number", record.line, path,
                                      column.name, field));
      return std::nullopt;
    }
  }
  return values;
}

// The kinds of a row's values, as ValueRows reads them.
std::vector<tolmira::odbc::RowValueKind> RowKinds(const ImportKind& kind) {
  std::vector<tolmira::odbc::RowValueKind> kinds;
  for (const ImportColumn& column : kind.columns) {
    kinds.push_back(column.kind == FieldKind::Key      ? tolmira::odbc::RowValueKind::key
                    : column.kind == FieldKind::Number ? tolmira::odbc::RowValueKind::integer
                                                       : tolmira::odbc::RowValueKind::text);
  }
  return kinds;
}

// "select column1, ..., columnN from "
std::wstring SelectOfColumns(std::size_t count) {
  std::wstring select = L"select ";
  for (std::size_t column = 1; column <= count; ++column) {
    select += (column == 1 ? L"column" : L", column") + std::to_wstring(column);
  }
  return select + L" from ";
}

// The lines that a keyed import writes: of lines that name the same key (as
// the database compares keys), the last one, which replaces the others as
// it would if each line's row were deleted and inserted in turn.
std::vector<std::size_t> LastLineOfEachKey(tolmira::odbc::KeyFolding folding,
                                           const std::vector<ImportRecord>& records) {
  std::map<std::wstring, std::size_t> last;
  for (std::size_t i = 0; i < records.size(); ++i) last[tolmira::odbc::folded_key(folding, records[i].fields[0])] = i;
  std::vector<std::size_t> lines;
  for (const auto& [key, line] : last) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Of the keys of the lines written, those that name a row the table holds,
// as the database compares them. A DELETE that names only these never goes
// over the table looking for keys it does not hold: on PostgreSQL a DELETE
// planned while the table was still small read all of it for each list of
// keys, so a first import of ten thousand packages took seconds per hundred.
// Nothing, with the last error set, when the table cannot be read.
std::optional<std::vector<std::wstring>> KeysToReplace(CNTDatabase& database, tolmira::odbc::KeyFolding folding,
                                                       const ImportKind& kind, const std::vector<ImportRecord>& records,
                                                       const std::vector<std::size_t>& written) {
  tolmira::odbc::Connection& connection = *database.GetConnection();
  std::set<std::wstring> stored;
  try {
    tolmira::odbc::Statement read(connection, kind.storedKeys);
    read.execute();
    while (read.fetch()) stored.insert(tolmira::odbc::folded_key(folding, read.get_text(1).value_or(L"")));
  } catch (const tolmira::odbc::Error& error) {
    DBManager().SetLastError(ExceptionText(error));
    return std::nullopt;
  }
  std::vector<std::wstring> keys;
  for (const std::size_t line : written) {
    const std::wstring& key = records[line].fields[0];
    if (stored.count(tolmira::odbc::folded_key(folding, key)) > 0) keys.push_back(key);
  }
  return keys;
}

// Whether every line that a later line replaced (LastLineOfEachKey) names a
// row that the table holds now, as the database compares keys. A database
// whose letters fold otherwise than the connection was told (a locale with
// rules of its own) could tell apart two keys taken for one: the import then
// fails rather than lose the line. False, with the last error set.
bool ReplacedLinesStand(CNTDatabase& database, const ImportKind& kind, const std::vector<ImportRecord>& records,
                        const std::vector<std::size_t>& written, std::wstring_view path) {
  std::vector<bool> isWritten(records.size(), false);
  for (const std::size_t line : written) isWritten[line] = true;
  try {
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (isWritten[i]) continue;
      const std::wstring& key = records[i].fields[0];
      if (database.GetConnection()->query_int64(kind.rowsOfKey, {key}).value_or(0) > 0) continue;
      DBManager().SetLastError(format(L"Line %d of %s: the database tells %s from the key of the later line that "
                                      L"would replace it, so the line would be lost",
                                      records[i].line, path, key));
      return false;
    }
  } catch (const tolmira::odbc::Error& error) {
    DBManager().SetLastError(ExceptionText(error));
    return false;
  }
  return true;
}

// Deletes the rows of the keys, a hundred keys a statement; 1 or 0 with the
// last error set.
int DeleteKeys(CNTDatabase& database, const ImportKind& kind, const std::vector<std::wstring>& keys) {
  for (std::size_t first = 0; first < keys.size(); first += kKeysPerDelete) {
    const std::size_t end = std::min(first + kKeysPerDelete, keys.size());
    CNTStatement deletion(kind.deleteByKeys);
    for (std::size_t i = first; i < end; ++i) {
      if (i > first) deletion.Append(L", ");
      deletion.AppendValue(SqlValue(keys[i]));
    }
    deletion.Append(L")");
    if (!DBManager().ExecSQL(database, deletion)) return 0;
  }
  return 1;
}

// Reads one file and writes its lines in the open transaction; 1 or 0 with
// the last error set.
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
  std::vector<std::vector<SqlValue>> rows;
  for (const ImportRecord& record : text.records) {
    std::optional<std::vector<SqlValue>> row = ImportRowValues(record, path, kind);
    if (!row) return 0;
    rows.push_back(std::move(*row));
  }
  std::vector<std::size_t> written(rows.size());
  std::iota(written.begin(), written.end(), 0);
  if (kind.deleteByKeys != nullptr) {
    const std::optional<tolmira::odbc::KeyFolding> folding = KeyFoldingOf(DBManager(), database);
    if (!folding) return 0;
    written = LastLineOfEachKey(*folding, text.records);
    const std::optional<std::vector<std::wstring>> replaced =
        KeysToReplace(database, *folding, kind, text.records, written);
    if (!replaced || !DeleteKeys(database, kind, *replaced)) return 0;
  }
  const tolmira::odbc::Engine engine = database.GetConnection()->engine();
  const std::vector<tolmira::odbc::RowValueKind> kinds = RowKinds(kind);
  const std::size_t linesPerInsert = tolmira::odbc::ValueRows::max_rows(engine, kinds.size());
  for (std::size_t first = 0; first < written.size(); first += linesPerInsert) {
    const std::size_t end = std::min(first + linesPerInsert, written.size());
    tolmira::odbc::ValueRows lines(engine, kinds);
    for (std::size_t i = first; i < end; ++i) lines.add(rows[written[i]]);
    std::vector<SqlValue> values;
    lines.append_parameters(values);
    const CNTStatement insert(std::wstring(kind.insert) + SelectOfColumns(kinds.size()) + lines.source() + L" as v",
                              std::move(values));
    if (!manager.ExecSQL(database, insert)) return 0;
  }
  if (kind.rowsOfKey != nullptr && !ReplacedLinesStand(database, kind, text.records, written, path)) return 0;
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
