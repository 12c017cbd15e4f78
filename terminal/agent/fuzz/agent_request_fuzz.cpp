// Fuzz entry for the agent's request handlers, after decoding: the input is
// a session, a run of packets in the long layout (ten at most), and each
// packet that decodes is answered by its handler as a connection would. The
// handlers must hold without fault and leave nothing outside the terminal's
// disk. The disk (a temporary folder with a few files, made anew for each
// input) and the registry are emptied after each input. Commands that start
// programs (execute, and the transfers through the FTP client) are left out:
// they would run what the input says.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>

#include "protocol/agent/agent_codes.h"
#include "protocol/agent/agent_packet.h"
#include "terminal/agent/agent_options.h"
#include "terminal/agent/fuzz/fuzz_registry.h"
#include "terminal/agent/handlers/agent_handlers.h"
#include "terminal/agent/terminal/terminal_disk.h"

namespace {

namespace fs = std::filesystem;

void require(bool condition) {
  if (!condition) __builtin_trap();
}

bool StartsPrograms(std::int32_t command) {
  return command == AGENT_HANDSHAKE_EXECUTE || command == AGENT_GET_FILE || command == AGENT_SEND_FILE;
}

// The disk's starting content: a settings file, a registry file, a folder.
void MakeDisk(const fs::path& disk) {
  fs::create_directories(disk / "Windows" / "System");
  std::ofstream(disk / "Windows" / "win.ini") << "[Desktop]\r\nWallpaper=none\r\n";
  std::ofstream(disk / "site.reg") << "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Site]\r\n\"A\"=\"b\"\r\n";
}

// Whether each folder from the disk's parent up to `top` (excluded) holds
// only the folder on the way to the disk: nothing was written beside it.
bool NothingBeside(const fs::path& disk, const fs::path& top) {
  for (fs::path folder = disk.parent_path(); folder != top; folder = folder.parent_path()) {
    if (std::distance(fs::directory_iterator(folder), fs::directory_iterator()) != 1) return false;
  }
  return true;
}

AGENT_PACKET ReplyTo(const AGENT_PACKET& request) {
  AGENT_PACKET reply{};
  reply.command = request.command;
  reply.argument = request.argument;
  reply.count = request.count;
  return reply;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const agent_fuzz::FuzzRoot top("agent-request-fuzz-");
  // Deep enough that a request climbing out of the disk lands in a folder
  // that is watched.
  const fs::path disk = top.path() / "a" / "b" / "c" / "disk";
  MakeDisk(disk);
  {
    AgentOptions options;
    options.root = disk;
    options.user = "operator";
    const TerminalDisk terminalDisk(disk);
    AgentSessionState session;
    const AgentContext context{options, terminalDisk, &session};
    const std::span<const std::uint8_t> input(data, size);
    for (std::size_t at = 0; at < size && session.afterReply == AgentSessionState::AfterReply::serve; at += kAgentPacketSize) {
      const auto request = DecodeAgentPacket(input.subspan(at, std::min(kAgentPacketSize, size - at)), AgentLayout::version3);
      if (!request || StartsPrograms(request->command)) continue;
      AGENT_PACKET reply = ReplyTo(*request);
      if (const AgentHandler handler = FindAgentHandler(request->command)) handler(context, *request, reply);
    }
  }
  require(NothingBeside(disk, top.path()));
  fs::remove_all(disk);
  agent_fuzz::ClearRegistry();
  return 0;
}
