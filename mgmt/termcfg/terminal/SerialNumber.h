#pragma once
// The serial number as the terminal's registry keeps it: a blank-separated
// list of hexadecimal character codes.
#include <string>
#include <string_view>

// The characters the codes spell, up to the first token that is not a code
// of 1 to FF.
std::string SerialNumberFromCodes(std::string_view codes);
