#pragma once
// Numbers and timestamps in the text form that the drivers return for a
// column: the layer reads every column as text and converts on request.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/odbc/statement/value.h"

namespace tolmira::odbc {

// A decimal integer, blanks around it allowed; nullopt for anything else or
// a value outside 64 bits.
std::optional<std::int64_t> parse_int64(std::wstring_view text);

// A decimal floating-point number, blanks around it allowed.
std::optional<double> parse_double(std::wstring_view text);

// "YYYY-MM-DD", "YYYY-MM-DD hh:mm:ss" or "YYYY-MM-DD hh:mm:ss.fraction" (a
// 'T' also separates date and time); nullopt for anything else or a field
// out of range.
std::optional<Timestamp> parse_timestamp(std::wstring_view text);

// "YYYY-MM-DD hh:mm:ss", with ".fraction" (no trailing zeros) when the
// fraction is not zero: the shortest text that parse_timestamp reads back,
// and one whose text order is the order in time.
std::wstring format_timestamp(const Timestamp& when);

// Every field is in its range (the day fits the month).
bool is_valid(const Timestamp& when);

}  // namespace tolmira::odbc
