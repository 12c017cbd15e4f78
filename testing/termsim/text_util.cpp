/*
 * ASCII case folding and decoding of a single hex digit, used for the simulator's case-blind names
 * and for its hex text.
 */
#include "testing/termsim/text_util.h"

#include <algorithm>
#include <cctype>

namespace tolmira::termsim {

std::string lower(std::string_view text) {
  std::string result(text);
  // The char goes through unsigned char because std::tolower is undefined for negative values
  // other than EOF.
  std::transform(result.begin(), result.end(), result.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return result;
}

// Either case is accepted: 'b' gives 11, 'B' gives 11 and 'G' gives -1.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace tolmira::termsim
