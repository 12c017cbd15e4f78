#pragma once
// The network speed: an index "0" to "4" for the caller, a value of the
// terminal's own on the terminal.
#include <string>
#include <string_view>

// The terminal's value for an index text (its decimal value): 1 -> "9",
// 2 -> "8", 3 -> "7", 4 -> "6", anything else -> "0".
std::string SpeedValueForIndex(std::string_view index);

// The index text for the terminal's value: "9" -> "1", "8" -> "2",
// "7" -> "3", "6" -> "4", anything else -> "0".
std::string SpeedIndexForValue(std::string_view value);
