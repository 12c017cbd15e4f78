#pragma once
// Refusals that the console recognises by the beginning of the last-error
// text. The engines word their own errors differently, so the operations
// find these cases with a check of their own and store these texts.
#include <string>
#include <string_view>

// A new or renamed row whose key another row already holds, in `table`
// (whose key constraint is PK_<table>).
inline std::wstring DuplicateKeyRefusal(std::wstring_view table) {
  const std::wstring name(table);
  return L"Violation of PRIMARY KEY constraint 'PK_" + name + L"'. Cannot insert duplicate key in object '" + name +
         L"'.";
}

// A delete refused because rows of `table` still refer to the row through
// `column`, by the reference named `constraint`.
inline std::wstring ReferenceRefusal(std::wstring_view constraint, std::wstring_view table, std::wstring_view column) {
  return L"DELETE statement conflicted with COLUMN REFERENCE constraint '" + std::wstring(constraint) +
         L"'. The conflict occurred in table '" + std::wstring(table) + L"', column '" + std::wstring(column) + L"'.";
}
