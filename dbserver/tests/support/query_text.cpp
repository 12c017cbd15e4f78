/*
 * Runs one parameterised statement on the given connection and returns the first row's first
 * column as text, or nullopt when no row is fetched.
 */
#include "dbserver/tests/support/query_text.h"

#include "platform/odbc/statement/statement.h"

namespace gorvantrel::testing {

std::optional<std::wstring> QueryText(tolmira::odbc::Connection& sql, std::wstring_view statement,
                                      const std::vector<tolmira::odbc::Value>& parameters) {
  tolmira::odbc::Statement query(sql, statement);
  query.execute(parameters);
  if (!query.fetch()) return std::nullopt;
  return query.get_text(1);
}

}  // namespace gorvantrel::testing
