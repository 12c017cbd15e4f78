// Requests on the terminal's files.

#include <system_error>

#include "platform/base/win_types.h"
#include "terminal/agent/agent_handlers.h"

namespace fs = std::filesystem;

void HandleDeleteFile(const AgentContext& context, const AGENT_PACKET& request, AGENT_PACKET& reply) {
  const auto path = context.disk.Resolve(PayloadText(request));
  // A path that the disk cannot resolve inside its root is refused as access denied.
  if (!path) {
    reply.status = ERROR_ACCESS_DENIED;
    return;
  }
  std::error_code error;
  // symlink_status judges a symbolic link itself, not its target, so the link is what gets
  // removed. Directories and failed removals both answer access denied.
  const fs::file_status status = fs::symlink_status(*path, error);
  if (!fs::exists(status)) {
    reply.status = ERROR_FILE_NOT_FOUND;
  } else if (fs::is_directory(status) || !fs::remove(*path, error)) {
    reply.status = ERROR_ACCESS_DENIED;
  }
}
