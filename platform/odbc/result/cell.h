#pragma once
// The cells of a result row as the layer reads them: the driver's text of
// each column, or NULL. A cell is converted to a number or a date when it is
// read into a caller's value; a text that is not of the asked kind fails with
// an odbc::Error that names the column and quotes the text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/odbc/statement/value.h"

namespace tolmira::odbc {

// One column of a row: its text, or nullopt for NULL.
using Cell = std::optional<std::wstring>;
using Row = std::vector<Cell>;

// The cell as a number or a date; nullopt for NULL. `column` names the
// column in the error: 22018 for a text that is not a number, 22003 for a
// number beyond 32 bits, 22007 for a text that is not a date and time.
std::optional<std::int64_t> cell_int64(std::wstring_view column, const Cell& cell);
std::optional<std::int32_t> cell_int32(std::wstring_view column, const Cell& cell);
std::optional<double> cell_double(std::wstring_view column, const Cell& cell);
std::optional<Timestamp> cell_timestamp(std::wstring_view column, const Cell& cell);

}  // namespace tolmira::odbc
