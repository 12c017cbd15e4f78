#pragma once
// The program Hovlet run by a test: started with its arguments and the
// test's environment (the platform root among it, so that the library
// finds its RPC endpoint), in the network namespace of the calling thread;
// its output read until the lines that the test waits for have come; ended
// with SIGTERM.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "testing/termsim/process/piped_child.h"

namespace hovlet_testing {

class HovletProcess {
 public:
  explicit HovletProcess(const std::vector<std::string>& arguments);

  // Reads its output until each of the lines has come; a failure names the
  // first line still awaited when the output ended or stayed silent.
  ::testing::AssertionResult AwaitLines(std::set<std::string> lines);

  // Ends it with SIGTERM: its exit code, -1 when it did not exit.
  int Stop();

 private:
  tolmira::testing::ChildProcess process_;
};

}  // namespace hovlet_testing
