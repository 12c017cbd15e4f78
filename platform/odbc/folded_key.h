#pragma once
// A key as the engine's case-insensitive text columns compare it (SQLite's
// NOCASE folds the ASCII letters only, PostgreSQL's citext every letter), so
// that a writer of many rows finds the rows a statement read, or two of its
// own rows that the database would take for one, by the keys it was given.
#include <string>
#include <string_view>

#include "platform/odbc/dialect.h"

namespace tolmira::odbc {

std::wstring folded_key(Engine engine, std::wstring_view text);

}  // namespace tolmira::odbc
