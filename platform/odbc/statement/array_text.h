#pragma once
// PostgreSQL's text of an array, "{1,NULL,"a \"b\""}", for a statement that
// binds many values of one kind as a single parameter (CAST(? AS TEXT[])).
#include <string>
#include <vector>

#include "platform/odbc/statement/value.h"

namespace tolmira::odbc {

// The array of the elements, in order. Each is NULL, a number, or a text or
// timestamp in double quotes with a backslash before each double quote and
// backslash, so that commas, braces, blanks and the word NULL stay part of
// it.
std::wstring array_text(const std::vector<Value>& elements);

}  // namespace tolmira::odbc
