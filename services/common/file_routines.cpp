/*
 * Answers questions about files named by a path in the system's form. Each routine first maps the
 * path to a native one and treats a failed mapping as a missing file. It then checks that the file
 * is readable, formats its version record, or finds a file beside the program. The routines share
 * no state and may be called in any order.
 */
#include "services/common/file_routines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <system_error>

#include "platform/fs/files/fd_io.h"
#include "platform/fs/paths/path_map.h"
#include "platform/fs/paths/roots.h"
#include "platform/text/format.h"
#include "platform/version/module_file.h"
#include "platform/version/version_info.h"

namespace version = tolmira::version;

bool IsFileReadable(const tolmira::fs::PathText& path) {
  const auto mapped = tolmira::fs::map_path(path);
  if (!mapped) return false;
  const tolmira::fs::UniqueFd fd(::open(mapped->c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  // Opening a folder read-only can succeed, so the regular-file check is what makes a folder count
  // as unreadable. A failed open leaves fd invalid and stops before fstat.
  return fd.valid() && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode);
}

std::wstring GetFileVersionString(const tolmira::fs::PathText& path) {
  const auto mapped = tolmira::fs::map_path(path);
  if (!mapped) return L"File not found";
  const version::VersionResult result = version::read_version_info(*mapped);
  switch (result.status) {
    case version::VersionStatus::file_not_found:
      return L"File not found";
    case version::VersionStatus::not_available:
      return L"Not Available";
    case version::VersionStatus::unreadable:
      return L"Couldn't GetFileVersionInfo";
    case version::VersionStatus::ok:
      break;
  }
  const DWORD ms = result.info.file_version.most_significant();
  const DWORD ls = result.info.file_version.least_significant();
  return tolmira::text::format(L"%u.%u.%u.%u", ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF);
}

std::filesystem::path FileBesideProgram(const std::filesystem::path& name) {
  std::error_code error;
  // A program_dir that is not a folder, or whose check fails and sets error, falls through to the
  // executable's folder. When even the executable is unknown, the name alone is returned.
  if (std::filesystem::is_directory(tolmira::fs::program_dir(), error)) return tolmira::fs::program_dir() / name;
  const std::optional<std::filesystem::path> program = version::program_file();
  return program ? program->parent_path() / name : name;
}
