// Requests on the terminal's files.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>
#include <string_view>
#include <system_error>

#include "platform/base/win_types.h"
#include "platform/fs/files/fd_io.h"
#include "platform/version/version_info.h"
#include "terminal/agent/handlers/agent_handlers.h"
#include "terminal/agent/terminal/terminal_tree_copy.h"

namespace fs = std::filesystem;

namespace {

// Statuses of the append request: the files cannot be opened, or the
// appended bytes cannot be written.
constexpr std::int32_t kCannotOpen = 1;
constexpr std::int32_t kWriteFailed = 2;

// The file an append writes to. An append that does not finish leaves it
// as it was: a file made for it goes, a file that was there is cut back to
// its length before.
class AppendTarget {
 public:
  explicit AppendTarget(fs::path path) : m_path(std::move(path)) {
    m_fd = tolmira::fs::UniqueFd(::open(m_path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
    if (!m_fd.valid() && errno == ENOENT) {
      m_fd = tolmira::fs::UniqueFd(::open(m_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
      m_created = m_fd.valid();
    }
    if (m_fd.valid() && ::fstat(m_fd.get(), &m_before) != 0) Restore();
  }
  AppendTarget(const AppendTarget&) = delete;
  AppendTarget& operator=(const AppendTarget&) = delete;
  ~AppendTarget() {
    if (m_fd.valid()) Restore();
  }

  bool Opened() const { return m_fd.valid(); }
  // The file as it was opened.
  const struct stat& Before() const { return m_before; }

  bool Write(std::string_view bytes) {
    m_written = true;
    return tolmira::fs::write_all(m_fd.get(), bytes) == 0;
  }
  // Keeps what was appended once it is on the disk; false (and the file as
  // it was) when it cannot be.
  bool Finish() {
    if (::fsync(m_fd.get()) != 0) return false;
    return m_fd.close() == 0;
  }

 private:
  void Restore() {
    if (m_created) {
      ::unlink(m_path.c_str());
    } else if (m_written) {
      [[maybe_unused]] const int cut = ::ftruncate(m_fd.get(), m_before.st_size);
    }
    m_fd = {};
  }

  fs::path m_path;
  tolmira::fs::UniqueFd m_fd;
  bool m_created = false;
  bool m_written = false;
  struct stat m_before {};
};

}  // namespace

void HandleDeleteFile(const AgentContext& context, const AGENT_PACKET& request, AGENT_PACKET& reply) {
  const auto path = context.disk.Resolve(PayloadText(request), TerminalDisk::LastLink::keep);
  if (!path) {
    reply.status = ERROR_ACCESS_DENIED;
    return;
  }
  std::error_code error;
  const fs::file_status status = fs::symlink_status(*path, error);
  if (!fs::exists(status)) {
    reply.status = ERROR_FILE_NOT_FOUND;
  } else if (fs::is_directory(status) || !fs::remove(*path, error)) {
    reply.status = ERROR_ACCESS_DENIED;
  }
}

void HandleDeleteDirectory(const AgentContext& context, const AGENT_PACKET& request, AGENT_PACKET& reply) {
  const auto path = context.disk.Resolve(PayloadText(request), TerminalDisk::LastLink::keep);
  std::error_code error;
  if (!path || *path == context.disk.Root()) {
    reply.status = ERROR_ACCESS_DENIED;
  } else if (!fs::is_directory(fs::symlink_status(*path, error))) {
    reply.status = ERROR_PATH_NOT_FOUND;
  } else if (!fs::is_empty(*path, error)) {
    reply.status = ERROR_DIR_NOT_EMPTY;
  } else if (!fs::remove(*path, error)) {
    reply.status = ERROR_ACCESS_DENIED;
  }
}

void HandleDeleteTree(const AgentContext& context, const AGENT_PACKET& request, AGENT_PACKET& reply) {
  const auto path = context.disk.Resolve(PayloadText(request), TerminalDisk::LastLink::keep);
  std::error_code error;
  if (!path || *path == context.disk.Root()) {
    reply.status = ERROR_ACCESS_DENIED;
  } else if (!fs::exists(fs::symlink_status(*path, error))) {
    reply.status = ERROR_PATH_NOT_FOUND;
  } else if (fs::remove_all(*path, error) == static_cast<std::uintmax_t>(-1) || error) {
    reply.status = ERROR_ACCESS_DENIED;
  }
}

void HandleSetAttributes(const AgentContext& context, const AGENT_PACKET& request, AGENT_PACKET& reply) {
  // The terminal's file system keeps no hidden or system flags; the request
  // succeeds for any file that exists.
  const auto path = context.disk.Resolve(PayloadText(request), TerminalDisk::LastLink::keep);
  std::error_code error;
  if (!path) {
    reply.status = ERROR_ACCESS_DENIED;
  } else if (!fs::exists(fs::symlink_status(*path, error))) {
    reply.status = ERROR_FILE_NOT_FOUND;
  }
}

void HandleSaveTree(const AgentContext& context, const AGENT_PACKET& request, AGENT_PACKET& reply) {
  // Copies the folder named first into the folder named second.
  const auto source = context.disk.Resolve(PayloadText(request, 0));
  const auto target = context.disk.Resolve(PayloadText(request, 1));
  std::error_code error;
  if (!source || !target) {
    reply.status = ERROR_ACCESS_DENIED;
  } else if (!fs::is_directory(fs::symlink_status(*source, error))) {
    reply.status = ERROR_PATH_NOT_FOUND;
  } else {
    reply.status = CopyTerminalTree(context.disk, *source, *target);
  }
}

void HandleAppendFile(const AgentContext& context, const AGENT_PACKET& request, AGENT_PACKET& reply) {
  // The file named second is appended to the file named first.
  const auto target = context.disk.Resolve(PayloadText(request, 0));
  const auto source = context.disk.Resolve(PayloadText(request, 1));
  if (!target || !source) {
    reply.status = kCannotOpen;
    return;
  }
  const tolmira::fs::UniqueFd in(::open(source->c_str(), O_RDONLY | O_CLOEXEC));
  if (!in.valid()) {
    reply.status = kCannotOpen;
    return;
  }
  AppendTarget out(*target);
  if (!out.Opened()) {
    reply.status = kCannotOpen;
    return;
  }
  // A file appended to itself, by whichever names reach it, would grow
  // until the disk is full: refused as a tree copied into itself is.
  struct stat inStatus {};
  if (::fstat(in.get(), &inStatus) != 0) {
    reply.status = kCannotOpen;
    return;
  }
  if (inStatus.st_dev == out.Before().st_dev && inStatus.st_ino == out.Before().st_ino) {
    reply.status = ERROR_INVALID_PARAMETER;
    return;
  }
  char buffer[65536];
  for (long got; (got = tolmira::fs::read_some(in.get(), buffer, sizeof buffer)) != 0;) {
    if (got < 0 || !out.Write(std::string_view(buffer, static_cast<std::size_t>(got)))) {
      reply.status = kWriteFailed;
      return;
    }
  }
  if (!out.Finish()) reply.status = kWriteFailed;
}

void HandleFileVersion(const AgentContext& context, const AGENT_PACKET& request, AGENT_PACKET& reply) {
  const auto path = context.disk.Resolve(PayloadText(request));
  if (!path) {
    reply.status = ERROR_ACCESS_DENIED;
    return;
  }
  const tolmira::version::VersionResult version = tolmira::version::read_version_info(*path);
  if (version.status != tolmira::version::VersionStatus::ok) {
    reply.status = ERROR_RESOURCE_TYPE_NOT_FOUND;
    return;
  }
  const tolmira::version::VersionNumber& number = version.info.file_version;
  const std::string dotted = std::to_string(number.major) + "." + std::to_string(number.minor) + "." +
                             std::to_string(number.build) + "." + std::to_string(number.revision);
  SetPayloadTexts(reply, {dotted});
}
