/*
 * Builds trigger DDL for injected write failures. On SQLite the trigger's body runs inline; on
 * PostgreSQL a plpgsql function, named like the trigger, is run by a row-level trigger.
 * refuse_writes raises the message, and fail_writes inserts into a table that does not exist.
 */
#include "testing/db/refused_writes.h"

#include <string>

namespace tolmira::testing {

namespace {

// The shared head: ("t", "INSERT", "PENDING") gives CREATE TRIGGER t BEFORE INSERT ON PENDING.
std::wstring CreateTrigger(std::wstring_view name, std::wstring_view event, std::wstring_view table) {
  return std::wstring(L"CREATE TRIGGER ").append(name) + L" BEFORE " + std::wstring(event) + L" ON " +
         std::wstring(table);
}

}  // namespace

void refuse_writes(odbc::Connection& connection, odbc::Engine engine, std::wstring_view name, std::wstring_view event,
                   std::wstring_view table, std::wstring_view message, std::wstring_view condition) {
  const std::wstring trigger = CreateTrigger(name, event, table);
  // The message goes between quotes as it stands, so it must hold no quote of its own.
  const std::wstring quoted = L"'" + std::wstring(message) + L"'";
  // An empty condition adds no WHEN clause, and every row is refused.
  const std::wstring when = condition.empty() ? L"" : L" WHEN (" + std::wstring(condition) + L")";
  if (engine == odbc::Engine::sqlite) {
    connection.execute(trigger + when + L" BEGIN SELECT RAISE(ABORT, " + quoted + L"); END");
    return;
  }
  connection.execute(std::wstring(L"CREATE FUNCTION ").append(name) + L"() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION " +
                     quoted + L"; END $$ LANGUAGE plpgsql");
  // PostgreSQL takes the WHEN clause after FOR EACH ROW.
  connection.execute(trigger + L" FOR EACH ROW" + when + L" EXECUTE FUNCTION " + std::wstring(name) + L"()");
}

void fail_writes(odbc::Connection& connection, odbc::Engine engine, std::wstring_view name, std::wstring_view event,
                 std::wstring_view table) {
  const std::wstring trigger = CreateTrigger(name, event, table);
  constexpr std::wstring_view kLostWrite = L"INSERT INTO NO_SUCH_TABLE VALUES (1);";
  if (engine == odbc::Engine::sqlite) {
    connection.execute(trigger + L" BEGIN " + std::wstring(kLostWrite) + L" END");
    return;
  }
  connection.execute(std::wstring(L"CREATE FUNCTION ").append(name) + L"() RETURNS trigger AS $$ BEGIN " +
                     std::wstring(kLostWrite) + L" RETURN NULL; END $$ LANGUAGE plpgsql");
  connection.execute(trigger + L" FOR EACH ROW EXECUTE FUNCTION " + std::wstring(name) + L"()");
}

}  // namespace tolmira::testing
