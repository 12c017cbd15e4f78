#pragma once
// The work of the netsvc command, apart from its process: parses the
// command line, stops or starts the service of this machine, and returns
// the exit status with the texts meant for standard output and standard
// error.
#include <string>
#include <string_view>
#include <vector>

namespace tolmira::netsvc {

inline constexpr int kSucceeded = 0;
inline constexpr int kFailed = 1;
inline constexpr int kUsage = 2;

// True when `machine` (without its leading backslashes) names this
// machine: its host name with or without its domain, "localhost", "." or a
// loopback address; letters compared without regard to case.
bool IsThisMachine(std::string_view machine);

// `args` are the command-line arguments after the program name:
// SERVICE \\MACHINE /stop|/start.
int run(const std::vector<std::string>& args, std::string& output, std::string& error);

}  // namespace tolmira::netsvc
