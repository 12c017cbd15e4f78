#include "platform/odbc/connect/connect_preparation.h"

#include <filesystem>
#include <optional>

#include "platform/odbc/connect/connection_string.h"
#include "platform/odbc/connect/sqlite_engine.h"
#include "platform/odbc/error.h"
#include "platform/odbc/odbc_api.h"
#include "platform/text/format.h"
#include "platform/text/text.h"

namespace tolmira::odbc::detail {
namespace {

bool names_sqlite(std::wstring_view driver) {
  return text::to_lower(driver).find(L"sqlite") != std::wstring::npos;
}

bool is_sqlite_driver(std::wstring_view driver) {
  if (names_sqlite(driver)) return true;
  const std::optional<std::wstring> library = profile_entry(driver, "Driver", "odbcinst.ini");
  return library && names_sqlite(*library);
}

[[noreturn]] void refuse(const std::wstring& message) { throw Error(sqlstate::kUnableToConnect, message); }

// The driver's own wait for another connection's lock, which nothing but its
// timeout ends: as short as it goes. The connection waits with a wait of its
// own instead (SqliteCancellation), put in place once the driver has connected;
// the switch to WAL while it connects does not wait.
constexpr const wchar_t* kDriverBusyTimeoutMs = L"1";

std::wstring prepare_sqlite(std::vector<Attribute> attributes, const std::optional<std::wstring>& dsn) {
  std::optional<std::wstring> database = find_attribute(attributes, L"Database");
  if (!database && dsn) database = profile_entry(*dsn, "Database", "odbc.ini");
  if (!database || database->empty()) refuse(L"The SQLite connection names no database file");
  if (needs_quoting(*database)) {
    refuse(text::format(L"The SQLite database path '%s' holds ';', '{', '}' or surrounding blanks", *database));
  }
  std::error_code error;
  if (!std::filesystem::is_regular_file(text::narrow(*database), error)) {
    refuse(text::format(L"The SQLite database file '%s' does not exist", *database));
  }
  set_attribute(attributes, L"Database", *database);
  set_attribute(attributes, L"NoCreat", L"1");
  set_attribute(attributes, L"JournalMode", L"WAL");
  // The driver's own default syncs the log at checkpoints only, so a crash
  // of the machine could undo commits already reported done. SQLite's
  // default, as PostgreSQL's, is a commit that waits for the disk; a
  // connection that can do without says so (Dialect's
  // commit_without_waiting_for_disk), as may the connection string or its
  // DSN.
  const bool sync_named = find_attribute(attributes, L"SyncPragma") ||
                          (dsn && profile_entry(*dsn, "SyncPragma", "odbc.ini"));
  if (!sync_named) set_attribute(attributes, L"SyncPragma", L"FULL");
  set_attribute(attributes, L"Timeout", kDriverBusyTimeoutMs);
  configure_sqlite_engine();
  return compose_connection_string(attributes);
}

}  // namespace

PreparedConnection prepare_connection(std::wstring_view connection_string) {
  std::vector<Attribute> attributes = parse_connection_string(connection_string);
  const std::optional<std::wstring> dsn = find_attribute(attributes, L"DSN");
  std::optional<std::wstring> driver = find_attribute(attributes, L"Driver");
  if (!driver && dsn) driver = profile_entry(*dsn, "Driver", "odbc.ini");
  if (!driver || !is_sqlite_driver(*driver)) return {std::wstring(connection_string), false};
  return {prepare_sqlite(std::move(attributes), dsn), true};
}

}  // namespace tolmira::odbc::detail
