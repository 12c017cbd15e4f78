#pragma once
// Small text helpers of the simulator.
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace tolmira::termsim {

// ASCII lower case, for names compared without regard to case.
std::string lower(std::string_view text);

// The value of one hexadecimal digit, or -1.
int hex_digit(char c);

// The whole text as a decimal number; none when it is not one or does not fit.
template <typename T>
std::optional<T> parse_number(std::string_view text) {
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace tolmira::termsim
