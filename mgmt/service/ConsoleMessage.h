#pragma once
// The program's messages on its standard output, "SERVICE: TEXT" and a line
// end, and its end from any thread.
#include <string_view>

void ConsoleMessage(std::string_view service, std::string_view text);

// Ends the process at once with the exit code, after its output is written;
// for failures after which the program cannot go on.
[[noreturn]] void EndProgram(int exitCode);
