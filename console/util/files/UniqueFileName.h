#pragma once
// Unique file names in a folder: "<folder>\<counter>.<extension>", the
// counter going up until no file or folder of the name exists.
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/win_types.h"

namespace quillane {

// The counter a search starts from when the caller gives none: the local
// time "%y%m%d%H%M%S" read as a number, kept in 32 bits.
DWORD TimeStampCounter();

// The full path with the first extension, or empty when the counter reached
// 4294967295. `counter`, when given, is the start and keeps the last value
// tried. With `test_bare_name`, "<folder>\<counter>" may not exist either;
// with a second extension, "<folder>\<counter>.<second>" may not exist.
std::wstring MakeUniqueFileName(std::wstring_view folder, std::wstring_view extension,
                                std::optional<std::wstring_view> second_extension, DWORD* counter,
                                bool test_bare_name);

}  // namespace quillane
