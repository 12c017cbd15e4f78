#include "terminal/agent/terminal/terminal_files.h"

#include <fstream>
#include <string>
#include <system_error>

#include "protocol/agent/agent_codes.h"
#include "terminal/agent/terminal/terminal_disk.h"

namespace {

bool WriteVersionNumber(const std::filesystem::path& file, const std::string& number) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << "[Version]\r\nNUMBER=" << number << "\r\n";
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

bool PrepareTerminalFiles(const AgentOptions& options) {
  if (options.layout != AgentLayout::version2) return true;
  const TerminalDisk disk(options.root);
  const auto machineVer = disk.Resolve("c:\\machine.ver");
  const auto imageVer = disk.Resolve("C:\\IMAGE.VER");
  if (!machineVer || !imageVer) return false;
  if (!WriteVersionNumber(*machineVer, AgentMacText(options.mac))) return false;
  std::error_code error;
  if (std::filesystem::exists(*imageVer, error)) return true;
  return WriteVersionNumber(*imageVer, std::string(AgentOsKindText(options.osKind)));
}
