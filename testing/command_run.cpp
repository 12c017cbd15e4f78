/*
 * Runs a program with its arguments through the shell, each word in single quotes and standard
 * error merged into the output. Status is set only on a normal exit.
 */
#include "testing/command_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

namespace tolmira::testing {

CommandOutcome run_command(const std::string& program, const std::vector<std::string>& args) {
  std::string command = "'" + program + "'";
  for (const std::string& arg : args) {
    // A quote in an argument would break the quoting; it is reported as a test failure, yet still
    // run.
    EXPECT_EQ(arg.find('\''), std::string::npos);
    command += " '" + arg + "'";
  }
  command += " 2>&1";
  CommandOutcome outcome;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return outcome;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) outcome.output += buffer;
  const int status = pclose(pipe);
  if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
  return outcome;
}

}  // namespace tolmira::testing
