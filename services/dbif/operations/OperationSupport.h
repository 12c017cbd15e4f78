#pragma once
// Small helpers shared by the operations of the services' database
// interface.
#include <string>
#include <string_view>

// Whether the text is a client's MAC: exactly 12 hexadecimal digits.
bool IsMacAddress(std::wstring_view text);

// The number that a count column reads as: an empty text (or any text that
// does not begin with a number) gives 0.
int NumberFromText(std::wstring_view text);
