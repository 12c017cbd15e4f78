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

// The system report program. COMPUTERNAME is the terminal's name, which the
// agent hands to every program it starts.
constexpr const char* kSystemReportScript =
    "#!/bin/sh\n"
    "# The terminal's system report; /f writes it to COMPUTERNAME.txt beside this program.\n"
    "report() {\n"
    "  printf 'System Information report for %s\\r\\n' \"$COMPUTERNAME\"\n"
    "  printf 'Operating system: %s\\r\\n' \"$(uname -sr)\"\n"
    "  printf 'Processor: %s\\r\\n' \"$(uname -m)\"\n"
    "  printf 'Memory: %s\\r\\n' \"$(sed -n 's/^MemTotal: *//p' /proc/meminfo)\"\n"
    "}\n"
    "for argument in \"$@\"; do\n"
    "  case \"$argument\" in\n"
    "    /f | /F) report > \"$(dirname \"$0\")/$COMPUTERNAME.txt\"; exit ;;\n"
    "  esac\n"
    "done\n"
    "report\n";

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

bool InstallSystemReportProgram(const AgentOptions& options) {
  if (!IsWindowsOsKind(options.osKind)) return true;
  const TerminalDisk disk(options.root);
  const auto program = disk.Resolve("C:\\Winnt\\System32\\Winmsd.exe");
  if (!program) return false;
  std::error_code error;
  if (std::filesystem::exists(*program, error)) return true;
  std::filesystem::create_directories(program->parent_path(), error);
  {
    std::ofstream out(*program, std::ios::binary | std::ios::trunc);
    out << kSystemReportScript;
    out.close();
    if (!out) return false;
  }
  std::filesystem::permissions(*program, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                             std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                             std::filesystem::perms::others_exec,
                               error);
  return !error;
}
