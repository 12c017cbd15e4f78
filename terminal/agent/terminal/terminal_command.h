#pragma once
// The command line of an execute request as the agent runs it: in the
// shell, at the top of the terminal's disk. A line that starts with a
// program on the terminal's drive ("C:\Winnt\System32\Winmsd.exe /s /f",
// also in double quotes) runs that file of the disk, with the rest of the
// line as its arguments; any other line runs as it is.

#include <optional>
#include <string>
#include <vector>

#include "terminal/agent/terminal/terminal_disk.h"

// The program's words for RunChild; no value when the line names a program
// on the drive that the disk does not hold (or that would leave it).
std::optional<std::vector<std::string>> TerminalCommand(const TerminalDisk& disk, const std::string& commandLine);
