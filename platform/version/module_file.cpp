#include "platform/version/module_file.h"

#include <dlfcn.h>

#include <system_error>

namespace tolmira::version {

std::optional<std::filesystem::path> program_file() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  return path;
}

std::optional<std::filesystem::path> module_file(const void* address) {
  Dl_info info{};
  if (address == nullptr || ::dladdr(address, &info) == 0 || info.dli_fname == nullptr ||
      info.dli_fname[0] == '\0') {
    return std::nullopt;
  }
  std::filesystem::path path(info.dli_fname);
  // The loader names the executable as it was started, perhaps relative to
  // a folder that is no longer current.
  if (path.is_relative()) return program_file();
  return path;
}

}  // namespace tolmira::version
