#pragma once
// Failures injected into a test database: a trigger that makes every write
// of one kind on a table fail, on either engine, as the row's refusal or as
// a failure of the statement as a whole.
#include <string_view>

#include "platform/odbc/connection.h"

namespace tolmira::testing {

// Makes every `event` ("INSERT", "UPDATE" or "DELETE") on `table` fail with
// `message`, through a trigger (and on PostgreSQL its function) named `name`;
// with a `condition` on the row (NEW.COLUMN = '...'), only the rows it holds
// for.
void refuse_writes(odbc::Connection& connection, odbc::Engine engine, std::wstring_view name, std::wstring_view event,
                   std::wstring_view table, std::wstring_view message, std::wstring_view condition = {});

// Makes every `event` on `table` fail as a statement the database cannot
// run, not as a refusal of a row (Dialect::is_row_refusal): the trigger
// `name` writes to a table that does not exist. SQLite fails the statement
// when it prepares it, PostgreSQL when the trigger runs.
void fail_writes(odbc::Connection& connection, odbc::Engine engine, std::wstring_view name, std::wstring_view event,
                 std::wstring_view table);

}  // namespace tolmira::testing
