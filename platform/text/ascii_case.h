#pragma once
// Letter case of the ASCII letters only, for names that are ASCII by their
// nature (host names) and for texts compared as a database compares them
// when it folds the ASCII letters only: a letter that merely case-maps to an
// ASCII one (U+017F long s to S, U+0131 dotless i to I) is another letter.
#include <string>
#include <string_view>

namespace tolmira::text {

// Equal but for the case of A to Z; every other character as it stands.
bool ascii_iequals(std::wstring_view a, std::wstring_view b);
// A to Z lowered, every other character kept.
std::wstring ascii_lower(std::wstring_view s);

}  // namespace tolmira::text
