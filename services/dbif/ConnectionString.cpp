/*
 * Turns a database kind plus credentials and server text into an ODBC connection string, or into a
 * reason for refusing. BuildConnectionString dispatches on DBTYPE. For SQLite the server text is a
 * file path run through map_path; for PostgreSQL it is parsed as host[:port][/database]. Every
 * other kind gets only a refusal text. Each ConnectionTarget carries either a string or a reason,
 * with Refuse leaving the string empty. DatabaseTypeOfWord maps configuration words to DBTYPE
 * through kTypeWords.
 */
#include "services/dbif/ConnectionString.h"

#include <vector>

#include "platform/fs/path_map.h"
#include "platform/odbc/connection_string.h"
#include "platform/odbc/drivers.h"
#include "platform/text/format.h"
#include "platform/text/text.h"

namespace {

// Used when the PostgreSQL server text has no slash part.
constexpr const wchar_t* kDefaultDatabaseName = L"Tolmira";

struct TypeWord {
  const wchar_t* word;
  DBTYPE type;
};

// Several words share one type. The comparison is a whole-word, case-insensitive match, so entry
// order does not matter.
constexpr TypeWord kTypeWords[] = {
    {L"SQLITE", DBTYPE_SQLITE},        {L"POSTGRESQL", DBTYPE_POSTGRESQL}, {L"SQLSERVER", DBTYPE_SQLSERVER},
    {L"SQL_SERVER", DBTYPE_SQLSERVER}, {L"SQL", DBTYPE_SQLSERVER},         {L"ACCESS", DBTYPE_UNSUPPORTED},
    {L"SYBASE", DBTYPE_UNSUPPORTED},   {L"ORACLE", DBTYPE_UNSUPPORTED},
};

ConnectionTarget Refuse(std::wstring reason) { return {{}, std::move(reason)}; }

// Allowing only 1 to 5 ASCII digits keeps the stoi below from throwing or overflowing. "0" and
// "65536" are still rejected by the range check.
bool IsPort(std::wstring_view text) {
  if (text.empty() || text.size() > 5) return false;
  for (const wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
  }
  const int port = std::stoi(std::wstring(text));
  return port >= 1 && port <= 65535;
}

ConnectionTarget SqliteTarget(std::wstring_view file) {
  // The SQLite file path arrives in the server argument.
  if (file.empty()) return Refuse(L"No database file is named.");
  const tolmira::fs::Result<std::filesystem::path> mapped = tolmira::fs::map_path(tolmira::fs::PathText(file));
  if (!mapped) return Refuse(tolmira::text::format(L"The database file name '%s' is not valid.", file));
  return {
      tolmira::odbc::compose_connection_string({{L"Driver", tolmira::odbc::driver_for(tolmira::odbc::Engine::sqlite)},
                                                {L"Database", tolmira::text::widen(mapped->string())}}),
      {}};
}

// The slash is split off first, so a colon after it stays in the database name.
// "dbhost:5433/stock" gives host dbhost, port 5433 and database stock. "dbhost" alone gives
// database Tolmira and no Port attribute.
ConnectionTarget PostgresqlTarget(std::wstring_view user, std::wstring_view password, std::wstring_view server) {
  std::wstring_view host = server;
  std::wstring_view database = kDefaultDatabaseName;
  if (const std::size_t slash = host.find(L'/'); slash != std::wstring_view::npos) {
    database = host.substr(slash + 1);
    host = host.substr(0, slash);
  }
  std::wstring_view port;
  if (const std::size_t colon = host.find(L':'); colon != std::wstring_view::npos) {
    port = host.substr(colon + 1);
    host = host.substr(0, colon);
    // "dbhost:" has an empty port and is refused here, as is "dbhost:abc".
    if (!IsPort(port)) return Refuse(tolmira::text::format(L"The database server '%s' names no valid port.", server));
  }
  // Texts such as "/stock" or ":5432" leave no host.
  if (host.empty()) return Refuse(L"No database server is named.");
  // "dbhost/" names an empty database.
  if (database.empty()) return Refuse(tolmira::text::format(L"The database server '%s' names no database.", server));

  std::vector<tolmira::odbc::Attribute> attributes = {
      {L"Driver", tolmira::odbc::driver_for(tolmira::odbc::Engine::postgresql)}, {L"Servername", std::wstring(host)}};
  // The Port attribute is left out when none was given.
  if (!port.empty()) attributes.push_back({L"Port", std::wstring(port)});
  attributes.push_back({L"Database", std::wstring(database)});
  attributes.push_back({L"UID", std::wstring(user)});
  attributes.push_back({L"PWD", std::wstring(password)});
  return {tolmira::odbc::compose_connection_string(attributes), {}};
}

std::wstring NoDriver(const wchar_t* kind) {
  return tolmira::text::format(L"This platform has no driver for %s databases.", kind);
}

}  // namespace

ConnectionTarget BuildConnectionString(DBTYPE type, std::wstring_view user, std::wstring_view password,
                                       std::wstring_view server) {
  switch (type) {
    case DBTYPE_SQLITE:
      return SqliteTarget(server);
    case DBTYPE_POSTGRESQL:
      return PostgresqlTarget(user, password, server);
    case DBTYPE_ACCESS:
      return Refuse(L"Tolmira no longer supports Microsoft ACCESS database.");
    case DBTYPE_SQLSERVER:
      return Refuse(NoDriver(L"SQL Server"));
    case DBTYPE_ORACLE:
      return Refuse(NoDriver(L"Oracle"));
    case DBTYPE_SYBASE:
      return Refuse(NoDriver(L"Sybase"));
    default:
      return Refuse(kTypeNotSupported);
  }
}

// Any word not in kTypeWords gives DBTYPE_UNKNOWN.
DBTYPE DatabaseTypeOfWord(std::wstring_view word) {
  for (const TypeWord& entry : kTypeWords) {
    if (tolmira::text::iequals(word, entry.word)) return entry.type;
  }
  return DBTYPE_UNKNOWN;
}
