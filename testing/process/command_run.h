#pragma once
// Runs a built command-line program from a test, in the test's environment
// (so with its $TOLMIRA_ROOT), and collects what it printed.
#include <string>
#include <vector>

namespace tolmira::testing {

struct CommandOutcome {
  int status = -1;     // exit status, -1 when it did not exit normally
  std::string output;  // standard output and error together
};

// `program` is a path; a run that does not end within a minute is a failure.
CommandOutcome run_command(const std::string& program, const std::vector<std::string>& args);

}  // namespace tolmira::testing
