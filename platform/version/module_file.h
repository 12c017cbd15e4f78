#pragma once
// The files that the running code was loaded from (GetModuleFileName).
#include <filesystem>
#include <optional>

namespace tolmira::version {

// The executable of this process.
std::optional<std::filesystem::path> program_file();
// The executable or shared library that holds `address` (a function or
// object of that module).
std::optional<std::filesystem::path> module_file(const void* address);

}  // namespace tolmira::version
