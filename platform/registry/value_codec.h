#pragma once
// The byte form of string values: wchar_t characters, each string with its
// terminating null, a multi-string ended by one more null. Shared by the
// typed calls of Key and by the hive file format.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/win_types.h"

namespace tolmira::registry::detail {

std::vector<BYTE> string_bytes(std::wstring_view text);
std::vector<BYTE> multi_string_bytes(std::span<const std::wstring> items);

// The text up to the first null (or to the end when there is none).
std::wstring string_from_bytes(std::span<const BYTE> bytes);
// The items up to the first empty one (or to the end).
std::vector<std::wstring> multi_string_from_bytes(std::span<const BYTE> bytes);

// The exact text when `bytes` is one string with a single terminating null
// and nothing else; otherwise nothing.
std::optional<std::wstring> canonical_string(std::span<const BYTE> bytes);
// The exact items when `bytes` is a well-formed multi-string (non-empty
// items, each terminated, then one more null; an empty list is one null).
std::optional<std::vector<std::wstring>> canonical_multi_string(std::span<const BYTE> bytes);

}  // namespace tolmira::registry::detail
