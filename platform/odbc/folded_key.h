#pragma once
// A key as the database's case-insensitive text columns compare it (see
// KeyFolding; Connection::key_folding tells a connection's), so that a writer
// of many rows finds the rows a statement read, or two of its own rows that
// the database would take for one, by the keys it was given.
#include <string>
#include <string_view>

#include "platform/odbc/connection.h"
#include "platform/odbc/dialect.h"

namespace tolmira::odbc {

std::wstring folded_key(KeyFolding folding, std::wstring_view text);
// As the connection's database folds it; the first call on a connection
// asks the database (throws odbc::Error when that fails).
std::wstring folded_key(Connection& connection, std::wstring_view text);

}  // namespace tolmira::odbc
