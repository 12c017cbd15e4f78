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

// Where a terminal of the Windows family keeps its agent: the value
// "ImagePath" (REG_EXPAND_SZ) of its service record
// (HKEY_LOCAL_MACHINE\kAgentServiceKey) names the program
// kAgentProgramPath, and the program's folder is on the disk. The server
// reads that value before a restart and installs its end-pause program in
// that folder. Written at every start; other kinds get nothing. False when
// either cannot be written.
inline constexpr const wchar_t* kAgentServiceKey = L"SYSTEM\\CurrentControlSet\\Services\\TolmiraAgent";
inline constexpr const char* kAgentProgramPath = "C:\\Program Files\\Tolmira\\PivoServ.exe";
bool InstallAgentProgramRecord(const AgentOptions& options);

// The terminal's drive C: for the programs it runs. The agent's platform
// root is the disk, where the platform finds drive C: in the folder
// drives\c; that name is made a link to the top of the disk, so that a
// program of the terminal that opens "c:\Pause.ini" opens the file the
// server wrote through the agent. Made when missing (a link that leads
// elsewhere is made anew); false when it cannot be made there (a file or
// folder of the disk holds that name, or drives is a link).
bool LinkDriveCToDisk(const AgentOptions& options);
