/*
 * Writes the files and registry values that a terminal keeps on its disk, resolving every path
 * through TerminalDisk so that nothing is written outside the root. Each function stands alone and
 * returns true, doing nothing, when the terminal's layout or operating-system kind does not need
 * its file. Existing files are kept where the terminal may own them (IMAGE.VER, the report
 * program), while machine.ver and the service record are written anew at every start.
 */
#include "terminal/agent/terminal/terminal_files.h"

#include <fstream>
#include <string>
#include <system_error>

#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "protocol/agent/agent_codes.h"
#include "terminal/agent/terminal/terminal_disk.h"

namespace {

// The result comes from the stream's state after close, so a failed open, write or flush gives
// false.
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
  // The two spellings differ only in case, and resolution finds an existing entry whatever its
  // case.
  const auto machineVer = disk.Resolve("c:\\machine.ver");
  const auto imageVer = disk.Resolve("C:\\IMAGE.VER");
  // A path that would leave the disk fails before either file is written.
  if (!machineVer || !imageVer) return false;
  if (!WriteVersionNumber(*machineVer, AgentMacText(options.mac))) return false;
  std::error_code error;
  // An error while checking reads as "not there", and IMAGE.VER is then written.
  if (std::filesystem::exists(*imageVer, error)) return true;
  return WriteVersionNumber(*imageVer, std::string(AgentOsKindText(options.osKind)));
}

bool InstallSystemReportProgram(const AgentOptions& options) {
  if (!IsWindowsOsKind(options.osKind)) return true;
  const TerminalDisk disk(options.root);
  const auto program = disk.Resolve("C:\\Winnt\\System32\\Winmsd.exe");
  if (!program) return false;
  std::error_code error;
  // An existing program, the terminal's own or one written earlier, is never replaced.
  if (std::filesystem::exists(*program, error)) return true;
  // An error here is not checked; a missing folder makes the open below fail instead.
  std::filesystem::create_directories(program->parent_path(), error);
  {
    std::ofstream out(*program, std::ios::binary | std::ios::trunc);
    out << kSystemReportScript;
    out.close();
    if (!out) return false;
  }
  // Gives mode 0755, so that the program can be executed when the terminal runs its line.
  std::filesystem::permissions(*program, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                             std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                             std::filesystem::perms::others_exec,
                               error);
  return !error;
}

bool InstallAgentProgramRecord(const AgentOptions& options) {
  if (!IsWindowsOsKind(options.osKind)) return true;
  const TerminalDisk disk(options.root);
  // Only the program's folder is made; no file is written at this path.
  const auto program = disk.Resolve(kAgentProgramPath);
  if (!program) return false;
  std::error_code error;
  std::filesystem::create_directories(program->parent_path(), error);
  if (error) return false;
  namespace reg = tolmira::registry;
  reg::Key service;
  // The && skips setting the value when the key cannot be created.
  return service.create(reg::Key(reg::HKEY_LOCAL_MACHINE), kAgentServiceKey) == ERROR_SUCCESS &&
         service.set_expand_string(L"ImagePath", tolmira::text::widen(kAgentProgramPath)) == ERROR_SUCCESS;
}

bool LinkDriveCToDisk(const AgentOptions& options) {
  // drives/c -> .. : the top of the disk, wherever the disk is.
  const std::filesystem::path drives = options.root / "drives";
  const std::filesystem::path driveC = drives / "c";
  // A relative target resolves from the folder drives, so the link still reaches the root after
  // the root is moved.
  const std::filesystem::path top("..");
  std::error_code error;
  // The link is made in the disk's own folder, never where a link leads.
  if (std::filesystem::is_symlink(drives, error)) return false;
  if (std::filesystem::is_symlink(driveC, error)) {
    // A link that already leads to ".." is left as it is; one that leads elsewhere is removed and
    // made anew.
    if (std::filesystem::read_symlink(driveC, error) == top) return true;
    std::filesystem::remove(driveC, error);
  } else if (std::filesystem::exists(driveC, error)) {
    // A real file or folder under that name is left untouched.
    return false;
  }
  std::filesystem::create_directories(drives, error);
  // The result reflects only this call, because it overwrites any error from create_directories.
  std::filesystem::create_directory_symlink(top, driveC, error);
  return !error;
}
