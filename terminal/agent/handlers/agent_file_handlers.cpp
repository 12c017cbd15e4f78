// Requests on the terminal's files.

#include <fcntl.h>
#include <sys/stat.h>

#include <string>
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
  tolmira::fs::UniqueFd out(::open(target->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
  if (!in.valid() || !out.valid()) {
    reply.status = kCannotOpen;
    return;
  }
  // A file appended to itself, by whichever names reach it, would grow
  // until the disk is full: refused as a tree copied into itself is.
  struct stat inStatus {}, outStatus {};
  if (::fstat(in.get(), &inStatus) != 0 || ::fstat(out.get(), &outStatus) != 0) {
    reply.status = kCannotOpen;
    return;
  }
  if (inStatus.st_dev == outStatus.st_dev && inStatus.st_ino == outStatus.st_ino) {
    reply.status = ERROR_INVALID_PARAMETER;
    return;
  }
  char buffer[65536];
  for (long got; (got = tolmira::fs::read_some(in.get(), buffer, sizeof buffer)) != 0;) {
    if (got < 0 || tolmira::fs::write_all(out.get(), std::string_view(buffer, static_cast<std::size_t>(got))) != 0) {
      reply.status = kWriteFailed;
      return;
    }
  }
  if (out.close() != 0) reply.status = kWriteFailed;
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
