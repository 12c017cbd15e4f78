/*
 * Derives every well-known folder from root(), which reads TOLMIRA_ROOT again on each call, so a
 * changed variable takes effect on the next call.
 */
#include "platform/fs/paths/roots.h"

#include <cstdlib>
#include <system_error>

namespace tolmira::fs {

std::filesystem::path root() {
  const char* configured = std::getenv("TOLMIRA_ROOT");
  // An empty TOLMIRA_ROOT counts as unset and gives the default.
  if (configured != nullptr && *configured != '\0') return configured;
  return "/var/lib/tolmira";
}

std::filesystem::path registry_dir() { return root() / "registry"; }
std::filesystem::path shares_dir() { return root() / "shares"; }
std::filesystem::path drives_dir() { return root() / "drives"; }
std::filesystem::path net_dir() { return root() / "net"; }
std::filesystem::path run_dir() { return root() / "run"; }
std::filesystem::path system_dir() { return root() / "system"; }
std::filesystem::path etc_dir() { return root() / "etc"; }
std::filesystem::path program_dir() { return root() / "program"; }

std::filesystem::path temp_dir() {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
  // A failed or empty lookup of the temporary folder falls back to /tmp instead of failing.
  if (ec || dir.empty()) return "/tmp";
  return dir;
}

}  // namespace tolmira::fs
