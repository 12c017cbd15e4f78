#pragma once
// The private-profile (INI file) functions: reads and writes of keys and
// sections with the Windows rules (see ini_document.h for how a file is
// read).
//
// Files: a bare file name such as "MGTLog.ini" lies in the Windows directory
// (fs::etc_dir()); any other name goes through the path mapping. A missing
// or unreadable file reads as empty. 8-bit files are UTF-8 (a UTF-8 BOM is
// kept); a file starting with FF FE is UTF-16LE. Writes keep the file's
// encoding and line-end style and every line they do not change; they
// replace the file atomically, one writer of a file at a time (writers of
// different files do not wait for each other). A new file is 8-bit with CR
// LF line ends unless the caller asks for UTF-16LE.
//
// Nothing here throws.
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/win_types.h"
#include "platform/fs/files/file_content.h"
#include "platform/fs/paths/path_text.h"
#include "platform/profile/ini_encoding.h"

namespace tolmira::profile {

// No buffer limit for read_string.
inline constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max();

// The value of a key, or the default when the file, the section or the key
// is missing. A value wholly enclosed in matching double or single quotes
// loses them. capacity is the caller's buffer size including its
// terminator: the text is cut to capacity - 1 characters (bytes for the
// 8-bit form, never inside a UTF-8 sequence), as Windows cuts it, so a
// caller can tell a full buffer by the length.
std::wstring read_string(const fs::PathText& file, std::wstring_view section, std::wstring_view key,
                         std::wstring_view default_value = {}, std::size_t capacity = kUnbounded);
std::string read_string(const fs::PathText& file, std::string_view section, std::string_view key,
                        std::string_view default_value = {}, std::size_t capacity = kUnbounded);

// The key read as an integer: an optional sign and the leading decimal
// digits (0 when there are none); the default when the key is missing or
// its value empty. Values beyond the int range are held at its limits.
int read_int(const fs::PathText& file, std::wstring_view section, std::wstring_view key, int default_value);
int read_int(const fs::PathText& file, std::string_view section, std::string_view key, int default_value);

// The lines of a section: "key=value" (name and value trimmed, quotes kept)
// and the lines without '=', in file order; comments and empty lines are
// left out. A Win32 caller with a buffer of N characters would see at most
// N - 2 characters of this list.
std::vector<std::wstring> read_section(const fs::PathText& file, std::wstring_view section);

std::vector<std::wstring> section_names(const fs::PathText& file);
std::vector<std::wstring> key_names(const fs::PathText& file, std::wstring_view section);

// Writes key=value: an existing key keeps its place, a new key ends its
// section, a new section ends the file. The file is flushed to the disk
// before it replaces the old one unless `durability` says otherwise
// (fs::Durability). ERROR_INVALID_PARAMETER for a line
// break or NUL in any of the three, a ']' in the section name, or a key that
// is empty, holds '=' or starts with '[' or ';' (each would change other
// lines of the file). Otherwise the codes of the file system; a read-only
// file gives ERROR_ACCESS_DENIED, a missing folder ERROR_PATH_NOT_FOUND.
LONG write_string(const fs::PathText& file, std::wstring_view section, std::wstring_view key,
                  std::wstring_view value, Encoding new_file = Encoding::Utf8,
                  fs::Durability durability = fs::Durability::synced);
LONG write_string(const fs::PathText& file, std::string_view section, std::string_view key,
                  std::string_view value, Encoding new_file = Encoding::Utf8);

// Removes a key (every line of it in its section) or a whole section.
// Nothing to remove is success, and the file is left untouched.
LONG delete_key(const fs::PathText& file, std::wstring_view section, std::wstring_view key);
LONG delete_section(const fs::PathText& file, std::wstring_view section);

// Replaces the lines of a section ("key=value" each), creating it at the end
// of the file when missing. The section name is checked as by write_string;
// a line holding a line break or NUL, or starting with '[', gives
// ERROR_INVALID_PARAMETER.
LONG write_section(const fs::PathText& file, std::wstring_view section, const std::vector<std::wstring>& lines,
                   Encoding new_file = Encoding::Utf8);

}  // namespace tolmira::profile
