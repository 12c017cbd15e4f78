/*
 * Writes "SERVICE: TEXT" lines to standard output, flushing each at once; EndProgram flushes
 * before std::_Exit, which skips exit handlers and buffered output.
 */
#include "mgmt/service/ConsoleMessage.h"

#include <cstdio>
#include <cstdlib>
#include <string>

void ConsoleMessage(std::string_view service, std::string_view text) {
  const std::string line = std::string(service) + ": " + std::string(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

void EndProgram(int exitCode) {
  std::fflush(stdout);
  std::_Exit(exitCode);
}
