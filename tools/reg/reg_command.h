#pragma once
// The work of the reg command, apart from its process: parses the command
// line, reads or writes the registry, and returns the exit status with the
// texts meant for standard output and standard error.
#include <string>
#include <vector>

namespace tolmira::reg {

inline constexpr int kSucceeded = 0;
inline constexpr int kFailed = 1;
inline constexpr int kUsage = 2;

// `args` are the command-line arguments after the program name.
int run(const std::vector<std::string>& args, std::string& output, std::string& error);

}  // namespace tolmira::reg
