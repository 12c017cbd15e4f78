// The schema version check: the database's newest VERSION row against the
// version that the caller requires, with an upgrade when the database is
// older and the caller allows it.
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/odbc/connection.h"
#include "platform/odbc/statement/value_text.h"
#include "platform/text/format.h"
#include "services/dbif/operations/DBManager.h"
#include "services/dbif/database/NTRecordset.h"
#include "services/dbif/schema/SchemaVersion.h"
#include "services/dbif/Vosk.h"

namespace {

using tolmira::text::format;

constexpr int kStatic = CNTRecordset::staticCursor;
// The version of a database that has no VERSION table.
constexpr const wchar_t* kFirstVersion = L"2.0";

enum class TableState { Readable, Missing, Unreadable };

// A table that a SELECT cannot read counts as missing only when the
// database says that there is no such table; otherwise (no right to read
// it, a broken connection) it is unreadable. The failed SELECT's text stays
// the last error.
TableState TableExists(CNTDatabase& database, std::wstring_view table) {
  CNTRecordset probe(&database);
  if (probe.Open(kStatic, CNTStatement(L"Select * from " + std::wstring(table)))) {
    probe.Close();
    return TableState::Readable;
  }
  DBManager().SetLastError(probe.GetErrorText());
  tolmira::odbc::Connection* connection = database.GetConnection();
  if (connection == nullptr) return TableState::Unreadable;
  try {
    return connection->dialect().table_exists(*connection, table) ? TableState::Unreadable : TableState::Missing;
  } catch (const std::exception&) {
    return TableState::Unreadable;
  }
}

struct DatabaseVersion {
  std::wstring text;
  double number = 0;
  bool compatible = false;
};

// The row with the highest version as a number (of equal numbers the last
// in the selection's order). A table without rows, a version that is no
// number or a newest row without a COMPATIBLE number leaves nothing to
// compare: the table counts as unreadable.
std::optional<DatabaseVersion> ReadDatabaseVersion(CNTDatabase& database) {
  CDBManager& manager = DBManager();
  CNTRecordset rows(&database);
  if (!rows.Open(kStatic, L"Select VERSION, COMPATIBLE from VERSION Order By VERSION")) {
    manager.SetLastError(rows.GetErrorText());
    return std::nullopt;
  }
  std::optional<DatabaseVersion> newest;
  std::wstring newestCompatible;
  for (; !rows.IsEOF(); rows.MoveNext()) {
    std::wstring version;
    std::wstring compatible;
    rows.GetFieldValue(L"VERSION", version);
    rows.GetFieldValue(L"COMPATIBLE", compatible);
    const std::optional<double> number = SchemaVersionNumber(version);
    if (!number) {
      manager.SetLastError(format(L"The VERSION table holds the version '%s', which is no version number", version));
      return std::nullopt;
    }
    if (!newest || *number >= newest->number) {
      newest = DatabaseVersion{version, *number, false};
      newestCompatible = compatible;
    }
  }
  rows.Close();
  if (!newest) {
    manager.SetLastError(L"The VERSION table holds no row");
    return std::nullopt;
  }
  const std::optional<std::int64_t> compatible = tolmira::odbc::parse_int64(newestCompatible);
  if (!compatible) {
    manager.SetLastError(
        format(L"The newest row of the VERSION table, version %s, has no COMPATIBLE number", newest->text));
    return std::nullopt;
  }
  newest->compatible = *compatible != 0;
  return newest;
}

}  // namespace

int CanUseDatabase(long handle, const wchar_t* requiredVersion, const wchar_t* softwareVersion, BOOL upgrade,
                   VERERR* result, const std::filesystem::path& upgradeFile) {
  CDBManager& manager = DBManager();
  const std::shared_ptr<CNTDatabase> database = manager.GetDatabase(handle);
  if (!database) return 0;
  if (requiredVersion == nullptr || result == nullptr) {
    manager.SetLastError(L"Invalid pointer passed.");
    return 0;
  }
  const std::optional<double> required = SchemaVersionNumber(requiredVersion);
  if (!required) {
    manager.SetLastError(format(L"The required version '%s' is no version number", requiredVersion));
    return 0;
  }

  std::wstring from = kFirstVersion;
  switch (TableExists(*database, L"VERSION")) {
    case TableState::Unreadable:
      *result = VERERR_UNREADABLE;
      return 0;
    case TableState::Missing:
      if (!upgrade) {
        *result = VERERR_OLDER;
        return 1;
      }
      break;
    case TableState::Readable: {
      const std::optional<DatabaseVersion> version = ReadDatabaseVersion(*database);
      if (!version) {
        *result = VERERR_UNREADABLE;
        return 0;
      }
      if (version->number == *required) {
        *result = VERERR_SAME_VERSION;
        return 1;
      }
      if (version->number > *required) {
        *result = version->compatible ? VERERR_NEWER_COMPATIBLE : VERERR_NEWER_INCOMPATIBLE;
        return 1;
      }
      if (!upgrade) {
        *result = VERERR_OLDER;
        return 1;
      }
      from = version->text;
      break;
    }
  }
  if (UpgradeDatabase(handle, *database, from, requiredVersion, softwareVersion != nullptr ? softwareVersion : L"",
                      upgradeFile)) {
    *result = VERERR_UPGRADED;
    return 1;
  }
  *result = VERERR_UPGRADE_FAILED;
  return 0;
}

int DB_CanUseDB(long handle, const wchar_t* requiredVersion, const wchar_t* softwareVersion, BOOL upgrade,
                VERERR* result) {
  return CanUseDatabase(handle, requiredVersion, softwareVersion, upgrade, result, UpgradeFilePath());
}
