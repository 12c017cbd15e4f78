#pragma once
// Result columns bound to a caller's buffers, as SQLBindCol binds them: each
// binding names its column, the type of its buffer and, for a fixed text,
// the buffer's width. read_row puts a row's cells into the buffers:
//
//   std::vector<ColumnBinding> columns{ColumnBinding::fixed_text(L"NAME", rec.NAME, std::size(rec.NAME)),
//                                      ColumnBinding::int32(L"SIZE", rec.SIZE)};
//   for (const Row& row : reader.read_rows(columns.size())) { read_row(columns, row); use(rec); }
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/win_types.h"
#include "platform/odbc/result/cell.h"
#include "platform/time/datetime.h"

namespace tolmira::odbc {

// What a buffer holds, and what a NULL cell leaves in it.
enum class BufferType {
  text,        // std::wstring; NULL: an empty text
  fixed_text,  // wchar_t[width], terminator included; NULL: an empty text
  int32,       // std::int32_t; NULL: 0
  flag,        // BOOL, TRUE for any number but 0; NULL: FALSE
  date_time,   // time::DateTime (fraction dropped); NULL: a null date
  time32,      // time::Time32 in local time; NULL or out of its range: kNoTime
};

struct ColumnBinding {
  std::wstring column;  // the column's name, for errors
  BufferType type;
  void* buffer;
  std::size_t width = 0;  // fixed_text only

  static ColumnBinding text(std::wstring_view column, std::wstring& buffer);
  static ColumnBinding fixed_text(std::wstring_view column, wchar_t* buffer, std::size_t width);
  static ColumnBinding int32(std::wstring_view column, std::int32_t& buffer);
  static ColumnBinding flag(std::wstring_view column, BOOL& buffer);
  static ColumnBinding date_time(std::wstring_view column, time::DateTime& buffer);
  static ColumnBinding time32(std::wstring_view column, time::Time32& buffer);
};

// What read_row found in a cell.
enum class CellState {
  value,
  null,
  truncated,  // a text cut to its fixed buffer
};

// Puts the first cells of `row`, one per binding and in order, into the
// bindings' buffers; a row of fewer cells than bindings fails with 07009. A
// cell that is not of its buffer's type throws odbc::Error (see cell.h) that
// names the binding's column; the buffers before it hold their new values
// then.
std::vector<CellState> read_row(std::span<const ColumnBinding> bindings, const Row& row);

// Gives every buffer what a NULL cell leaves in it.
void clear_buffers(std::span<const ColumnBinding> bindings);

}  // namespace tolmira::odbc
