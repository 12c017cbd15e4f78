#include "services/host/standard_error_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <system_error>

#include "platform/fs/files/fd_io.h"
#include "platform/fs/files/file_content.h"

namespace {

namespace stdfs = std::filesystem;

std::optional<struct stat> StatusOf(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return std::nullopt;
  return status;
}

bool SameFile(const struct stat& one, const struct stat& other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// The regular file that `fd` writes to, by the name it was opened with;
// empty for anything else.
stdfs::path RegularFileOf(int fd) {
  const std::optional<struct stat> status = StatusOf(fd);
  if (!status || !S_ISREG(status->st_mode)) return {};
  std::error_code error;
  stdfs::path path = stdfs::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
  return error ? stdfs::path() : path;
}

}  // namespace

StandardErrorFile::StandardErrorFile(std::uintmax_t limit)
    : m_path(RegularFileOf(STDERR_FILENO)), m_limit(limit) {}

void StandardErrorFile::SetAsideWhenFull() const {
  if (m_path.empty()) return;
  const std::optional<struct stat> written = StatusOf(STDERR_FILENO);
  if (!written || static_cast<std::uintmax_t>(written->st_size) < m_limit) return;
  struct stat named {};
  if (::stat(m_path.c_str(), &named) != 0 || !SameFile(named, *written)) return;

  // The fresh file is made beside it with its owner, group and mode, and
  // takes its name once it has been set aside.
  auto fresh = tolmira::fs::FileReplacement::begin(tolmira::fs::PathText(m_path));
  if (!fresh) return;
  const stdfs::path setAside = stdfs::path(m_path).concat(".1");
  if (::rename(m_path.c_str(), setAside.c_str()) != 0) return;
  if (fresh->commit(tolmira::fs::Durability::unsynced) != ERROR_SUCCESS) {
    ::rename(setAside.c_str(), m_path.c_str());
    return;
  }
  const tolmira::fs::UniqueFd opened(::open(m_path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
  if (!opened.valid()) return;
  const std::optional<struct stat> output = StatusOf(STDOUT_FILENO);
  if (output && SameFile(*output, *written)) ::dup2(opened.get(), STDOUT_FILENO);
  ::dup2(opened.get(), STDERR_FILENO);
}
