/*
 * Turns a database kind and its login into an ODBC connection string, or into a refusal text when
 * no connection can be made, and maps the words of db.ini to database kinds. BuildConnectionString
 * picks a builder by kind. SQLite uses only the server text, as a file path mapped to this
 * machine. PostgreSQL parses the server text and adds the user and password. Every other kind is
 * refused with a reason, and a ConnectionTarget holds either the string or the refusal, with the
 * other left empty.
 */
#include "services/dbif/database/ConnectionString.h"

#include <vector>

#include "platform/fs/paths/path_map.h"
#include "platform/odbc/connect/connection_string.h"
#include "platform/odbc/connect/drivers.h"
#include "platform/odbc/connect/server_address.h"
#include "platform/text/format.h"
#include "platform/text/text.h"

namespace {

struct TypeWord {
  const wchar_t* word;
  DBTYPE type;
};

// Lookup is by whole word in this order. Three words name SQL Server, while ACCESS, SYBASE and
// ORACLE all give DBTYPE_UNSUPPORTED rather than their own kinds, so BuildConnectionString answers
// them with kTypeNotSupported.
constexpr TypeWord kTypeWords[] = {
    {L"SQLITE", DBTYPE_SQLITE},        {L"POSTGRESQL", DBTYPE_POSTGRESQL}, {L"SQLSERVER", DBTYPE_SQLSERVER},
    {L"SQL_SERVER", DBTYPE_SQLSERVER}, {L"SQL", DBTYPE_SQLSERVER},         {L"ACCESS", DBTYPE_UNSUPPORTED},
    {L"SYBASE", DBTYPE_UNSUPPORTED},   {L"ORACLE", DBTYPE_UNSUPPORTED},
};

ConnectionTarget Refuse(std::wstring reason) { return {{}, std::move(reason)}; }

ConnectionTarget SqliteTarget(std::wstring_view file) {
  // Checked before map_path so that an empty name gets its own refusal.
  if (file.empty()) return Refuse(L"No database file is named.");
  const tolmira::fs::Result<std::filesystem::path> mapped = tolmira::fs::map_path(tolmira::fs::PathText(file));
  if (!mapped) return Refuse(tolmira::text::format(L"The database file name '%s' is not valid.", file));
  return {
      tolmira::odbc::compose_connection_string({{L"Driver", tolmira::odbc::driver_for(tolmira::odbc::Engine::sqlite)},
                                                {L"Database", tolmira::text::widen(mapped->string())}}),
      {}};
}

ConnectionTarget PostgresqlTarget(std::wstring_view user, std::wstring_view password, std::wstring_view server) {
  using tolmira::odbc::ServerTextError;
  const tolmira::odbc::ServerTextParse parsed = tolmira::odbc::parse_server_text(server);
  switch (parsed.error) {
    case ServerTextError::none:
      break;
    case ServerTextError::no_host:
      return Refuse(L"No database server is named.");
    case ServerTextError::bad_port:
      return Refuse(tolmira::text::format(L"The database server '%s' names no valid port.", server));
    case ServerTextError::no_database:
      return Refuse(tolmira::text::format(L"The database server '%s' names no database.", server));
  }
  return {tolmira::odbc::compose_connection_string(tolmira::odbc::postgresql_attributes(parsed.address, user, password)),
          {}};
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

// Case is ignored but the word must match whole: "Sql_Server" gives DBTYPE_SQLSERVER, while "SQL
// Server" or "Postgres" give DBTYPE_UNKNOWN.
DBTYPE DatabaseTypeOfWord(std::wstring_view word) {
  for (const TypeWord& entry : kTypeWords) {
    if (tolmira::text::iequals(word, entry.word)) return entry.type;
  }
  return DBTYPE_UNKNOWN;
}
