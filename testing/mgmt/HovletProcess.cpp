/*
 * Starts the program at HOVLET_PROGRAM with the given arguments as a child process. A test can
 * then wait for a set of output lines in any order, and Stop turns the child's termination status
 * into an exit code.
 */
#include "testing/mgmt/HovletProcess.h"

#include <chrono>

namespace hovlet_testing {

namespace {

constexpr auto kLineWait = std::chrono::seconds(30);

std::vector<std::string> CommandLine(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {HOVLET_PROGRAM};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return argv;
}

}  // namespace

HovletProcess::HovletProcess(const std::vector<std::string>& arguments) : process_(CommandLine(arguments)) {}

::testing::AssertionResult HovletProcess::AwaitLines(std::set<std::string> lines) {
  while (!lines.empty()) {
    const auto line = process_.read_line(kLineWait);
    // A null line means the child ended or gave no line within 30 seconds. The failure names the
    // smallest line still awaited, in set order.
    if (!line) return ::testing::AssertionFailure() << "Hovlet ended or fell silent while awaiting " << *lines.begin();
    // Lines outside the set are read and dropped, and a repeated line erases nothing.
    lines.erase(*line);
  }
  return ::testing::AssertionSuccess();
}

int HovletProcess::Stop() {
  const int status = process_.terminate();
  return tolmira::testing::exit_code(status);
}

}  // namespace hovlet_testing
