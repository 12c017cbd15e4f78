/*
 * Reads and adjusts the audit tables for the tests: LoggedRows fetches every LOG row,
 * LoggedActions reduces them to their action texts, and the option setters write LOGOPTIONS flags
 * by category index through kLogOptionColumns.
 */
#include "dbserver/tests/support/audit_rows.h"

#include <iterator>
#include <stdexcept>

#include "platform/odbc/statement/statement.h"

namespace gorvantrel::testing {

std::vector<LoggedRow> LoggedRows(tolmira::odbc::Connection& sql) {
  // Ordering by TRANSID gives the rows in the order they were written, which the tests compare
  // index by index.
  tolmira::odbc::Statement rows(
      sql, L"SELECT CLMACADD, SWPKGNAM, ACTION, USERID, ERRCODE, ERRDESC, CREATETIME FROM LOG ORDER BY TRANSID");
  rows.execute();
  std::vector<LoggedRow> logged;
  while (rows.fetch()) {
    // Columns are read by 1-based position in the SELECT list, so changing the column order here
    // changes which field each value lands in.
    logged.push_back({rows.get_text(1), rows.get_text(2), rows.get_text(3), rows.get_text(4), rows.get_int32(5),
                      rows.get_text(6), rows.get_text(7)});
  }
  return logged;
}

std::vector<std::wstring> LoggedActions(tolmira::odbc::Connection& sql) {
  std::vector<std::wstring> actions;
  for (const LoggedRow& row : LoggedRows(sql)) actions.push_back(row.action.value_or(std::wstring()));
  return actions;
}

void SetAllLogOptions(tolmira::odbc::Connection& sql, bool on) {
  // Index 3 has no column and is skipped, so setting all flags never reaches SetLogOption's throw.
  for (unsigned category = 0; category < std::size(kLogOptionColumns); ++category) {
    if (kLogOptionColumns[category] != nullptr) SetLogOption(sql, category, on);
  }
}

void SetLogOption(tolmira::odbc::Connection& sql, unsigned category, bool on) {
  // An index past the table or without a column throws rather than building a statement with no
  // column name.
  if (category >= std::size(kLogOptionColumns) || kLogOptionColumns[category] == nullptr) {
    throw std::invalid_argument("no such log category");
  }
  // The column comes from the fixed list above.
  sql.execute(std::wstring(L"UPDATE LOGOPTIONS SET ") + kLogOptionColumns[category] + L" = ?",
              {std::int32_t{on ? 1 : 0}});
}

void BreakAuditLog(tolmira::odbc::Connection& sql) { sql.execute(L"ALTER TABLE LOG RENAME TO LOG_MOVED"); }

}  // namespace gorvantrel::testing
