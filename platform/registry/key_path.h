#pragma once
// Key names and subkey paths.
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/win_types.h"
#include "platform/registry/hive_store.h"
#include "platform/registry/registry.h"

namespace tolmira::registry::detail {

// A character that stands for itself in names and in the hive file: a valid
// Unicode scalar value that is not a control character.
bool is_plain_char(wchar_t c);

// Splits "A\B\C" into its names; a trailing backslash is allowed and an empty
// path gives no names. ERROR_BAD_PATHNAME for a leading or doubled
// backslash, ERROR_INVALID_PARAMETER for a name that is not valid.
LONG split_key_path(std::wstring_view path, std::vector<std::wstring>& names);

// The hive that holds a root key, and where the root key lies in it.
Hive hive_of(Root root);
std::vector<std::wstring> base_path(Root root);

}  // namespace tolmira::registry::detail
