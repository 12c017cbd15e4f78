#pragma once
// The share of a network path: \\SERVER\SHARE of \\SERVER\SHARE\folder\file.
#include <string>
#include <string_view>

namespace quillane {

// The path itself when it names no folder below its share.
std::wstring ShareOfPath(std::wstring_view path);

}  // namespace quillane
