/*
 * Starts the program with stderr merged into its stdout pipe and no input, reads everything it
 * prints, then reaps it for the exit code.
 */
#include "testing/process/command_run.h"

#include <gtest/gtest.h>

#include <chrono>

#include "testing/process/child_process.h"

namespace tolmira::testing {

namespace {

constexpr std::chrono::minutes kRunLimit{1};

}  // namespace

CommandOutcome run_command(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildProcess process(argv, {}, ChildStreams{.error_to_output = true});
  // A program that reads input sees end of file instead of waiting.
  process.close_input();
  CommandOutcome outcome;
  const auto output = process.read_to_end(kRunLimit);
  if (!output) {
    ADD_FAILURE() << program << " did not end";
    return outcome;
  }
  outcome.output = *output;
  // If the program is not reaped, status stays -1.
  if (const auto status = process.wait(kRunLimit)) outcome.status = exit_code(*status);
  return outcome;
}

}  // namespace tolmira::testing
