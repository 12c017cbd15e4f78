#pragma once
// Small text rules shared by the operations of the library.
#include <cstddef>
#include <string>
#include <string_view>

// Empty, or made only of blanks (character 32).
bool IsBlank(std::string_view text);

// The text cut to at most `limit` bytes, never inside a UTF-8 sequence.
std::string_view CutText(std::string_view text, std::size_t limit);

// The number that the leading decimal digits of a text spell (after blanks
// and an optional sign), as atoi reads it but held within the int range; 0
// when there are none.
int LeadingDecimal(std::string_view text);

// Whether the text holds a line break, "..", a backslash or a slash: such a
// text must not become a key name on the terminal nor a part of a path.
bool HoldsPathControl(std::string_view text);

// Whether the text holds a line break (or a NUL), which would change the
// lines of a file it is written into.
bool HoldsLineBreak(std::string_view text);
