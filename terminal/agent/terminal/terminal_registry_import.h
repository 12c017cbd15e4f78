#pragma once
// Merging a REGEDIT4 file into the terminal's registry.

#include <cstddef>
#include <string_view>

#include "platform/base/win_types.h"

// Applies the keys and values of `text`: "[KEY]" creates a key, "[-KEY]"
// deletes it with everything below; "name"="text", @="text",
// "name"=dword:8 hexadecimal digits, "name"=hex:..., "name"=hex(N):...
// (lines may go on after a trailing backslash) set values; "name"=- deletes
// one. With `currentUserOnly`, every key must lie below HKEY_CURRENT_USER.
// The merge is one change of the registry: all of it or, on any failure,
// nothing. ERROR_BAD_FORMAT for a file that is not REGEDIT4 or holds a line
// of another form, ERROR_ACCESS_DENIED for a key outside the allowed root,
// kRegistryFileTooLarge for a text longer than kMaxRegistryFileSize;
// otherwise the registry's result.
// Far beyond any settings file a server sends; a merge reads its file whole.
inline constexpr std::size_t kMaxRegistryFileSize = 4 * 1024 * 1024;
// The system's ERROR_FILE_TOO_LARGE, the answer for a longer file.
inline constexpr LONG kRegistryFileTooLarge = 223;

LONG ImportRegedit4(std::string_view text, bool currentUserOnly);
