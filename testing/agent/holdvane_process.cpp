/*
 * Builds the command line from the launcher words, the Holdvane binary path fixed at build time
 * and the arguments. It runs that command with TOLMIRA_HOLDVANE_PORT set and closes its input,
 * then reads its output to the end and waits for its exit, each within a minute.
 */
#include "testing/agent/holdvane_process.h"

#include <gtest/gtest.h>

#include <chrono>

#include "testing/process/child_process.h"

namespace {

constexpr std::chrono::minutes kRunLimit{1};

}  // namespace

HoldvaneRun RunHoldvane(const std::vector<std::string>& arguments, std::uint16_t listenerPort,
                        const std::vector<std::string>& launcher) {
  std::vector<std::string> argv = launcher;
  argv.push_back(TOLMIRA_HOLDVANE_BINARY);
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  tolmira::testing::ChildProcess process(argv, {"TOLMIRA_HOLDVANE_PORT=" + std::to_string(listenerPort)});
  process.close_input();
  HoldvaneRun run;
  const auto output = process.read_to_end(kRunLimit);
  if (!output) {
    ADD_FAILURE() << "Holdvane did not end";
    return run;
  }
  run.output = *output;
  // If the wait times out, exitCode stays -1 while the output is kept.
  if (const auto status = process.wait(kRunLimit)) run.exitCode = tolmira::testing::exit_code(*status);
  return run;
}
