#pragma once
// The server's string table: its messages and audit-log texts by id. The
// console shows them unchanged. %s in a text takes a value (see
// tolmira::text::format).
#include <string>
#include <string_view>

#include "platform/text/format.h"

// The text of the id; an empty text for an id the table does not hold.
std::wstring_view LoadServerString(unsigned id);

// The text of the id with its %s filled in.
template <typename... Args>
std::wstring FormatServerString(unsigned id, const Args&... args) {
  return tolmira::text::format(LoadServerString(id), args...);
}
