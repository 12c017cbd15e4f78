#pragma once
// Files that identify a version-2 terminal on its disk: the server reads
// its MAC from "c:\machine.ver" and, for terminals outside the NT family,
// its operating system from the first two letters of the image number in
// "C:\IMAGE.VER" (both: section "Version", key "NUMBER").

#include "terminal/agent/agent_options.h"

// For a version-2 agent, writes machine.ver with the agent's MAC, and
// IMAGE.VER with the agent's operating-system word when the disk has none.
// A version-3 agent reports both in its handshake and writes nothing.
// False when a file cannot be written.
bool PrepareTerminalFiles(const AgentOptions& options);

// The system report program of a terminal of the Windows family,
// "C:\Winnt\System32\Winmsd.exe", written when the disk has none: a shell
// script that writes the terminal's system report (its name, operating
// system, processor and memory) to standard output, or with the argument
// /f to the file COMPUTERNAME.txt beside itself, as the terminal's own
// program does. Other kinds get nothing. False when it cannot be written.
bool InstallSystemReportProgram(const AgentOptions& options);
