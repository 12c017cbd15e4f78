#pragma once
// What the writers of many rows a statement share: the markers of a
// statement's lists, and a key folded as the engine compares texts, so that
// the rows a statement read are found again by the keys the caller gave.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/odbc/connection.h"
#include "platform/odbc/dialect.h"
#include "platform/odbc/statement/statement.h"
#include "platform/odbc/statement/value.h"

// `count` items joined by `separator`: "?, ?, ?" or "(?, ?), (?, ?)".
std::wstring Repeated(std::wstring_view item, std::size_t count, std::wstring_view separator);

// The text as the engine's case-insensitive columns compare it: SQLite's
// NOCASE folds the ASCII letters only, PostgreSQL's citext every letter.
std::wstring FoldedKey(tolmira::odbc::Engine engine, const std::wstring& text);

// Runs `select`, a SELECT whose text ends in "IN (", for the keys,
// `per_read` of them a statement, and calls on_row with the statement at
// each row it fetches; throws odbc::Error.
void ReadRowsOfKeys(tolmira::odbc::Connection& connection, std::wstring_view select,
                    const std::vector<tolmira::odbc::Value>& keys, std::size_t per_read,
                    const std::function<void(tolmira::odbc::Statement&)>& on_row);
