#pragma once
// The parameters of a command as its trace shows them: the FTP password of
// the transfer commands (SF, GF), carried scrambled but easily reversed, is
// replaced by asterisks; other commands' parameters are shown as given.
#include <string>
#include <string_view>

std::string TracedParameters(std::string_view code, std::string_view delimiter, std::string_view params);
