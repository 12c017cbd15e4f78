/*
 * Reads UDP port numbers from texts and environment variables. A value of zero or above 65535, a
 * sign, a space or trailing characters are refused, and a refused setting yields the fallback.
 */
#include "platform/snmp/port_setting.h"

#include <charconv>
#include <cstdlib>

namespace tolmira::snmp {

std::optional<std::uint16_t> parse_port(std::string_view text) {
  std::uint16_t port = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || port == 0) return std::nullopt;
  return port;
}

std::uint16_t port_setting(const char* variable, std::uint16_t fallback) {
  const char* text = std::getenv(variable);
  return text == nullptr ? fallback : parse_port(text).value_or(fallback);
}

}  // namespace tolmira::snmp
