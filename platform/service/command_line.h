#pragma once
// The command line of a service record (ImagePath): the program, then its
// arguments, separated by spaces; a word in double quotes may hold spaces
// (and ends at the next quote).
#include <string>
#include <string_view>
#include <vector>

namespace tolmira::service {

std::vector<std::wstring> split_command_line(std::wstring_view line);

}  // namespace tolmira::service
