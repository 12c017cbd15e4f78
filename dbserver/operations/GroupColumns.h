#pragma once
// The client group columns of CLIENTS, GROUP1 to GROUP6. A group name that
// comes from data (GROUPTYPE.GROUPNM, a level of a client view) is the only
// column name a statement takes from outside; it enters the statement only
// in the form this check returns.
#include <optional>
#include <string>
#include <string_view>

#include "platform/text/text.h"

// The column as it goes into a statement ("GROUP1" ...), or nullopt when
// `name` is not one of GROUP1 to GROUP6 (compared without regard to case).
inline std::optional<std::wstring> ClientGroupColumn(std::wstring_view name) {
  static constexpr std::wstring_view kColumns[] = {L"GROUP1", L"GROUP2", L"GROUP3",
                                                   L"GROUP4", L"GROUP5", L"GROUP6"};
  for (const std::wstring_view column : kColumns) {
    if (tolmira::text::iequals(name, column)) return std::wstring(column);
  }
  return std::nullopt;
}

// The refusal of a group name that is not a client group column.
inline std::wstring NotAClientGroupColumn(std::wstring_view name) {
  return L"\"" + std::wstring(name) + L"\" is not a client group column (GROUP1 to GROUP6)";
}
