#pragma once
// The arguments on a command line as a program of the Windows family
// receives them in argv, by the rules of its C runtime since 2008: blanks
// and tabs separate the words; double quotes group blanks into a word and
// are removed; 2n backslashes before a quote give n backslashes (the quote
// then opens or closes a group), 2n+1 give n backslashes and a literal
// quote; other backslashes are literal; "" inside a group gives a literal
// quote and the group goes on (older runtimes, and CommandLineToArgvW, end
// the group after that quote). An empty group ("") is an empty word.
#include <string>
#include <string_view>
#include <vector>

namespace tolmira::text {

std::vector<std::wstring> split_arguments(std::wstring_view arguments);

}  // namespace tolmira::text
