#pragma once
// What the terminal runs once when it starts, as a terminal of the Windows
// family does after a restart: the values of its registry's run-once key,
// each a command line (the server registers its end-pause program there
// before it restarts the terminal). Each value is deleted before its
// command runs, so that the command runs once, also when the terminal
// restarts while it runs.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "terminal/agent/terminal/terminal_disk.h"

// The run-once key below HKEY_LOCAL_MACHINE.
inline constexpr const wchar_t* kRunOnceKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

struct RunOnceCommand {
  std::string name;
  std::string commandLine;
};

// Takes the key's values out of the registry: their names and command lines
// in the key's order. A value that holds no text is deleted and skipped.
std::vector<RunOnceCommand> TakeRunOnceCommands();

// Runs the commands one after another, each given up to `wait` to end (one
// that runs longer goes on alone). A command runs only a program of the
// disk, named by its path on the drive (FindDiskProgram), started with the
// words of its arguments and no shell (DiskProgramWords); the program file
// is made runnable first, as the terminal's system runs any program file it
// is named. `report` receives a line for each command: started, refused,
// and how it ended.
void RunOnceCommands(const TerminalDisk& disk, const std::vector<RunOnceCommand>& commands,
                     std::chrono::milliseconds wait, const std::function<void(const std::string&)>& report);
