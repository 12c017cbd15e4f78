#pragma once
// The build number of a terminal: the first four characters of its build
// text as a decimal number. Builds from 426 on keep their memory sizes in
// the terminal's registry.
#include <string_view>

inline constexpr int kUnreadableBuild = 9999;
inline constexpr int kFirstRegistrySizesBuild = 426;

// The build number of a build text; kUnreadableBuild for a text that does
// not begin with a digit.
int BuildNumberOf(std::string_view buildText);
