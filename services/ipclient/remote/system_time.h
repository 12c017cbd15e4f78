#pragma once
// The server's clock as the 16-byte SYSTEMTIME record a terminal takes:
// year, month, day of the week (0 Sunday), day, hour, minute, second and
// millisecond, each a 16-bit little-endian number.

#include <array>
#include <chrono>
#include <cstdint>

using SystemTimeRecord = std::array<std::uint8_t, 16>;

// The record of `when` in UTC.
SystemTimeRecord UtcSystemTime(std::chrono::system_clock::time_point when);
