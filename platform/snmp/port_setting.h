#pragma once
// UDP port numbers as the SNMP layer reads them from texts and settings.
#include <cstdint>
#include <optional>
#include <string_view>

namespace tolmira::snmp {

// A port number 1-65535; none for any other text.
std::optional<std::uint16_t> parse_port(std::string_view text);

// The port that the environment variable names, else the fallback.
std::uint16_t port_setting(const char* variable, std::uint16_t fallback);

}  // namespace tolmira::snmp
