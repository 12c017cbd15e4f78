#pragma once
// Starting programs from the console: the program is not waited for.
#include <string>
#include <string_view>
#include <vector>

namespace quillane {

// "\"program\" \"arguments\"" when the arguments are quoted, the arguments
// alone when the program is empty, else "\"program\" arguments".
std::wstring ProgramCommandLine(std::wstring_view program, std::wstring_view arguments, bool quote_arguments);
// The words of a command line: blanks separate them, double quotes group
// blanks into a word and are removed.
std::vector<std::wstring> SplitCommandLine(std::wstring_view command_line);
// Starts the program with the console's environment and current folder and
// no inherited descriptors beyond the standard ones; true when the process
// was created. The child is reaped when it ends.
bool RunProgram(std::wstring_view program, std::wstring_view arguments, bool quote_arguments);

}  // namespace quillane
