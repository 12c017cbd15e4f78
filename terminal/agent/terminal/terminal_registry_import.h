#pragma once
// Merging a REGEDIT4 file into the terminal's registry.

#include <string_view>

#include "platform/base/win_types.h"

// Applies the keys and values of `text`: "[KEY]" creates a key, "[-KEY]"
// deletes it with everything below; "name"="text", @="text",
// "name"=dword:8 hexadecimal digits, "name"=hex:..., "name"=hex(N):...
// (lines may go on after a trailing backslash) set values; "name"=- deletes
// one. With `currentUserOnly`, every key must lie below HKEY_CURRENT_USER.
// ERROR_BAD_FORMAT for a file that is not REGEDIT4 or holds a line of
// another form (the lines before it stay applied), ERROR_ACCESS_DENIED for
// a key outside the allowed root; otherwise the registry's result.
LONG ImportRegedit4(std::string_view text, bool currentUserOnly);
