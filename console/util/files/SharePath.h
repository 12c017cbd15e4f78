#pragma once
// The share of a network path: \\SERVER\SHARE of \\SERVER\SHARE\folder\file;
// and the network path of a folder that a folder browser gives.
#include <filesystem>
#include <string>
#include <string_view>

namespace quillane {

// The path itself when it names no folder below its share.
std::wstring ShareOfPath(std::wstring_view path);

// The network path of a folder of the file system: one below this
// machine's shares is \\THISMACHINE\SHARE\..., one below the mounted shares
// of another machine \\HOST\SHARE\...; any other folder stays as it is.
std::wstring NetworkPathOfFolder(const std::filesystem::path& folder);

}  // namespace quillane
