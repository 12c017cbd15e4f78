#pragma once
// Programs that the agent starts: a command line of the server, and the
// FTP client of delegated transfers.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct ChildOutcome {
  bool started = false;
  // The exit code, when the program ended within the wait.
  std::optional<int> exitCode;
  // What the program wrote to its standard error (cut to a few lines).
  std::string errorText;
};

// Starts `argv` in the folder `workingFolder` with `input` on its standard
// input and waits up to `wait` for its end. A program still running then
// goes on alone.
ChildOutcome RunChild(const std::vector<std::string>& argv, const std::string& workingFolder, const std::string& input,
                      std::chrono::milliseconds wait);
