#pragma once
// What the writers of many rows a statement share: the rows of many keys
// read a few hundred a statement (find them again by
// platform/odbc/folded_key.h).
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/odbc/connection.h"
#include "platform/odbc/statement/statement.h"
#include "platform/odbc/statement/value.h"

// Runs `select`, a SELECT whose text ends in "WHERE" and a text key column,
// for the keys, `per_read` of them a statement (the dialect's
// text_keys_condition), and calls on_row with the statement at each row it
// fetches; throws odbc::Error.
void ReadRowsOfKeys(tolmira::odbc::Connection& connection, std::wstring_view select,
                    const std::vector<tolmira::odbc::Value>& keys, std::size_t per_read,
                    const std::function<void(tolmira::odbc::Statement&)>& on_row);
