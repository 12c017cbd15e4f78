// Requests on the terminal's drives. The terminal has one drive, C:, the
// folder of its disk.

#include <sys/statvfs.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/base/win_types.h"
#include "terminal/agent/handlers/agent_handlers.h"

namespace {

// The geometry of a disk: 255 heads and 63 sectors of 512 bytes per track.
constexpr std::uint32_t kHeads = 255;
constexpr std::uint32_t kSectorsPerTrack = 63;
constexpr std::uint64_t kSectorBytes = 512;

bool IsDriveC(std::int32_t argument) { return argument == 'C' || argument == 'c'; }

std::optional<struct statvfs> DiskStatus(const AgentContext& context) {
  struct statvfs status {};
  if (statvfs(context.disk.Root().c_str(), &status) != 0) return std::nullopt;
  return status;
}

}  // namespace

void HandleNumberOfDrives(const AgentContext&, const AGENT_PACKET&, AGENT_PACKET& reply) { reply.argument = 1; }

void HandleDriveGeometry(const AgentContext& context, const AGENT_PACKET& request, AGENT_PACKET& reply) {
  // Cylinders in the upper half of the argument, sectors per track and
  // heads in the two halves of the count.
  const auto status = DiskStatus(context);
  if (!IsDriveC(request.argument) || !status) {
    reply.status = ERROR_INVALID_DRIVE;
    return;
  }
  const std::uint64_t bytes = static_cast<std::uint64_t>(status->f_blocks) * status->f_frsize;
  const std::uint64_t cylinders =
      std::min<std::uint64_t>(bytes / (kHeads * kSectorsPerTrack * kSectorBytes), 0xFFFF);
  reply.argument = static_cast<std::int32_t>(static_cast<std::uint32_t>(cylinders) << 16);
  reply.count = static_cast<std::int32_t>(kSectorsPerTrack | (kHeads << 16));
}

void HandleLockDrive(const AgentContext&, const AGENT_PACKET& request, AGENT_PACKET& reply) {
  if (!IsDriveC(request.argument)) reply.status = ERROR_INVALID_DRIVE;
}

void HandleFreeDiskSpace(const AgentContext& context, const AGENT_PACKET& request, AGENT_PACKET& reply) {
  // In kilobytes.
  const auto status = DiskStatus(context);
  if (!IsDriveC(request.argument) || !status) {
    reply.status = ERROR_INVALID_DRIVE;
    return;
  }
  const std::uint64_t kilobytes = static_cast<std::uint64_t>(status->f_bavail) * status->f_frsize / 1024;
  reply.argument =
      static_cast<std::int32_t>(std::min<std::uint64_t>(kilobytes, std::numeric_limits<std::int32_t>::max()));
}
