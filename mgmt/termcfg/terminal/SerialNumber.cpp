#include "mgmt/termcfg/terminal/SerialNumber.h"

#include <charconv>

std::string SerialNumberFromCodes(std::string_view codes) {
  std::string serial;
  std::size_t pos = codes.find_first_not_of(' ');
  while (pos != std::string_view::npos) {
    const std::size_t end = std::min(codes.find(' ', pos), codes.size());
    const std::string_view token = codes.substr(pos, end - pos);
    unsigned value = 0;
    const auto [stop, ec] = std::from_chars(token.data(), token.data() + token.size(), value, 16);
    // A token that is no code, or 0 which would end the text, ends the number.
    if (ec != std::errc() || stop != token.data() + token.size() || value == 0 || value > 0xFF) break;
    serial += static_cast<char>(value);
    pos = codes.find_first_not_of(' ', end);
  }
  return serial;
}
