/*
 * Collects the commands stored under the registry's run-once key and runs them.
 * TakeRunOnceCommands must come first: it empties the key and returns the command lines.
 * RunOnceCommands then runs that list against the disk only and reports each outcome through its
 * callback.
 */
#include "terminal/agent/terminal/terminal_run_once.h"

#include <system_error>

#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "terminal/agent/terminal/child_process.h"
#include "terminal/agent/terminal/terminal_command.h"

namespace reg = tolmira::registry;
namespace text = tolmira::text;

std::vector<RunOnceCommand> TakeRunOnceCommands() {
  std::vector<RunOnceCommand> commands;
  reg::Key key;
  if (key.open(reg::Key(reg::HKEY_LOCAL_MACHINE), kRunOnceKey, reg::KEY_ALL_ACCESS) != ERROR_SUCCESS) return commands;
  std::vector<std::wstring> names;
  std::wstring name;
  // All names are gathered before any is deleted, since deleting while enumerating by index would
  // shift the later values.
  for (DWORD index = 0; key.enum_value(index, name) == ERROR_SUCCESS; ++index) names.push_back(name);
  for (const std::wstring& valueName : names) {
    std::wstring commandLine;
    const LONG read = key.query_expanded_string(valueName, commandLine);
    // The value is deleted whether or not it could be read, and before anything runs.
    key.delete_value(valueName);
    if (read == ERROR_SUCCESS) commands.push_back({text::narrow(valueName), text::narrow(commandLine)});
  }
  return commands;
}

void RunOnceCommands(const TerminalDisk& disk, const std::vector<RunOnceCommand>& commands,
                     std::chrono::milliseconds wait, const std::function<void(const std::string&)>& report) {
  for (const RunOnceCommand& command : commands) {
    const auto program = FindDiskProgram(disk, command.commandLine);
    if (!program) {
      report("the run-once value " + command.name + " names no program of the terminal's disk: " +
             command.commandLine);
      continue;
    }
    std::error_code error;
    // A failure to add the exec bit is ignored, and the run is still tried.
    std::filesystem::permissions(program->file, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add, error);
    report("runs once " + command.name + ": " + command.commandLine);
    // The program runs with the disk's root folder as its working folder.
    const ChildOutcome outcome = RunChild(DiskProgramWords(*program), disk.Root().string(), {}, wait);
    if (!outcome.started) {
      report(command.name + " could not be started");
    } else if (outcome.exitCode) {
      report(command.name + " ended with exit code " + std::to_string(*outcome.exitCode));
    } else {
      report(command.name + " still runs");
    }
  }
}
