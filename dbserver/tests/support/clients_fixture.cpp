/*
 * Implements the shared client fixture: it inserts the sample CLIENTS rows with fixed hardware
 * fields, grants single PERMISS flags, and reads one text value from a query.
 */
#include "dbserver/tests/support/clients_fixture.h"

#include <cstdint>

#include "platform/odbc/statement/statement.h"

namespace gorvantrel::testing {

namespace odbc = tolmira::odbc;

namespace {

// Empty group texts bind NULL, so a client that stops after one level stores NULL, not '', in its
// later group columns.
odbc::Value TextOrNull(const wchar_t* text) { return *text == L'\0' ? odbc::Value() : odbc::Value(text); }

}  // namespace

void InsertClient(odbc::Connection& sql, const SampleClient& client) {
  sql.execute(
      L"INSERT INTO CLIENTS (CLMACADD, CLNAME, OS, IMAGE, FLASHSZ, MEM, SUBNET, MGMTTYPE, GROUP1, GROUP2, GROUP3) "
      L"VALUES (?, ?, 'CE', 'Base', 16, 32, '10.1.0.0', 'Agent', ?, ?, ?)",
      {client.mac, client.name, TextOrNull(client.group1), TextOrNull(client.group2), TextOrNull(client.group3)});
}

void InsertSampleClients(odbc::Connection& sql) {
  for (const SampleClient& client : kSampleClients) InsertClient(sql, client);
}

void GrantRight(odbc::Connection& sql, const std::wstring& user, const wchar_t* column) {
  // The column name is pasted into the statement, so it must be a real PERMISS column; only the
  // user is bound.
  sql.execute(std::wstring(L"UPDATE PERMISS SET ") + column + L" = 1 WHERE USERID = ?", {user});
}

std::optional<std::wstring> QueryText(odbc::Connection& sql, const std::wstring& statement,
                                      const std::vector<odbc::Value>& parameters) {
  odbc::Statement query(sql, statement);
  query.execute(parameters);
  // Only the first column of the first row is read. With no row the result is nullopt.
  return query.fetch() ? query.get_text(1) : std::nullopt;
}

}  // namespace gorvantrel::testing
