/*
 * Converts one result cell's text into an int64, an int32, a double or a Timestamp, and each
 * converter returns nullopt for a NULL cell before any parsing. Parsing is done by the parse_
 * functions from value_text.h. A text they reject goes through not_of_kind, which throws an
 * odbc::Error whose SQLSTATE tells the kind of failure and whose message names the column and
 * quotes the text.
 */
#include "platform/odbc/result/cell.h"

#include <limits>

#include "platform/odbc/error.h"
#include "platform/odbc/statement/value_text.h"
#include "platform/text/format.h"

namespace tolmira::odbc {
namespace {

// Never returns, so each converter can use the parsed value right after calling it.
[[noreturn]] void not_of_kind(std::wstring_view column, const std::wstring& text, const char* sqlstate,
                              const wchar_t* expected) {
  throw Error(sqlstate, text::format(L"The column %s holds '%s', which is not %s", column, text, expected));
}

}  // namespace

std::optional<std::int64_t> cell_int64(std::wstring_view column, const Cell& cell) {
  if (!cell) return std::nullopt;
  const std::optional<std::int64_t> number = parse_int64(*cell);
  if (!number) not_of_kind(column, *cell, sqlstate::kNotANumber, L"a whole number");
  return number;
}

std::optional<std::int32_t> cell_int32(std::wstring_view column, const Cell& cell) {
  if (!cell) return std::nullopt;
  // Parsed as 64 bits first, so that a number too large for 32 bits (22003) is told apart from a
  // text that is no number at all (22018).
  const std::optional<std::int64_t> number = parse_int64(*cell);
  if (!number) not_of_kind(column, *cell, sqlstate::kNotANumber, L"a 32-bit number");
  // For example, 3000000000 parses as 64 bits but is above 2147483647, so it throws as out of
  // range.
  if (*number < std::numeric_limits<std::int32_t>::min() || *number > std::numeric_limits<std::int32_t>::max()) {
    not_of_kind(column, *cell, sqlstate::kOutOfRange, L"a 32-bit number");
  }
  return static_cast<std::int32_t>(*number);
}

std::optional<double> cell_double(std::wstring_view column, const Cell& cell) {
  if (!cell) return std::nullopt;
  const std::optional<double> number = parse_double(*cell);
  if (!number) not_of_kind(column, *cell, sqlstate::kNotANumber, L"a number");
  return number;
}

std::optional<Timestamp> cell_timestamp(std::wstring_view column, const Cell& cell) {
  if (!cell) return std::nullopt;
  const std::optional<Timestamp> when = parse_timestamp(*cell);
  if (!when) not_of_kind(column, *cell, sqlstate::kBadDateTime, L"a date and time");
  return when;
}

}  // namespace tolmira::odbc
