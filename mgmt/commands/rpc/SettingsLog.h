#pragma once
// What the settings logs of the management library and the management
// service write in place of a password or a community: the value itself
// never reaches a log, in clear or scrambled.
#include <string_view>

inline constexpr std::string_view kHiddenSetting = "*****";
