/*
 * Copies the cells of a fetched row into caller-owned buffers described by ColumnBinding,
 * converting each cell by the binding's BufferType. The static factories record the column name,
 * the type and the buffer's address, so each buffer must outlive its binding and be of the type
 * its factory took. read_row walks bindings and cells in step and returns each cell's CellState.
 * clear_buffers sends a NULL through the same path, so a NULL cell and a cleared buffer look the
 * same.
 */
#include "platform/odbc/result/column_binding.h"

#include "platform/odbc/error.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/format.h"

namespace tolmira::odbc {
namespace {

template <typename T>
T& buffer_of(const ColumnBinding& binding) {
  // Casts back from void*; this holds only because each factory stores a buffer of the type its
  // BufferType names.
  return *static_cast<T*>(binding.buffer);
}

// The buffer takes the cell's value; NULL leaves what clear_buffers leaves.
CellState read_cell(const ColumnBinding& binding, const Cell& cell) {
  // found is the state returned for every case except a fixed text that was cut.
  const CellState found = cell ? CellState::value : CellState::null;
  switch (binding.type) {
    case BufferType::text: {
      // Assigned in place: a member read row after row keeps its memory.
      std::wstring& buffer = buffer_of<std::wstring>(binding);
      if (cell) {
        buffer.assign(*cell);
      } else {
        buffer.clear();
      }
      return found;
    }
    case BufferType::fixed_text: {
      // A NULL is copied as an empty view, so the buffer gets an empty text.
      const std::wstring_view text = cell ? std::wstring_view(*cell) : std::wstring_view();
      text::copy_bounded(static_cast<wchar_t*>(binding.buffer), binding.width, text);
      // width counts the terminator, so a text of width units or more was cut: with a width of 8,
      // a text of 7 characters is a value and one of 8 is truncated. An empty text is never
      // reported as truncated.
      return text.size() >= binding.width && !text.empty() ? CellState::truncated : found;
    }
    case BufferType::int32:
      // cell_int32 throws for a text that is no number or is beyond 32 bits, and value_or turns a
      // NULL into 0.
      buffer_of<std::int32_t>(binding) = cell_int32(binding.column, cell).value_or(0);
      return found;
    case BufferType::flag:
      // Read as a 32-bit number, so a flag cell must hold a number; 2 and -1 both become TRUE.
      buffer_of<BOOL>(binding) = cell_int32(binding.column, cell).value_or(0) != 0 ? TRUE : FALSE;
      return found;
    case BufferType::date_time: {
      const std::optional<Timestamp> when = cell_timestamp(binding.column, cell);
      buffer_of<time::DateTime>(binding) = when ? time::DateTime::from_sql(*when) : time::DateTime::null();
      return found;
    }
    case BufferType::time32: {
      const std::optional<Timestamp> when = cell_timestamp(binding.column, cell);
      buffer_of<time::Time32>(binding) = when ? time::DateTime::from_sql(*when).to_time_t() : time::kNoTime;
      return found;
    }
  }
  // Reached only for a BufferType outside the enum's named values, and the buffer is left as it
  // was.
  return found;
}

}  // namespace

ColumnBinding ColumnBinding::text(std::wstring_view column, std::wstring& buffer) {
  return {std::wstring(column), BufferType::text, &buffer};
}

ColumnBinding ColumnBinding::fixed_text(std::wstring_view column, wchar_t* buffer, std::size_t width) {
  return {std::wstring(column), BufferType::fixed_text, buffer, width};
}

ColumnBinding ColumnBinding::int32(std::wstring_view column, std::int32_t& buffer) {
  return {std::wstring(column), BufferType::int32, &buffer};
}

ColumnBinding ColumnBinding::flag(std::wstring_view column, BOOL& buffer) {
  return {std::wstring(column), BufferType::flag, &buffer};
}

ColumnBinding ColumnBinding::date_time(std::wstring_view column, time::DateTime& buffer) {
  return {std::wstring(column), BufferType::date_time, &buffer};
}

ColumnBinding ColumnBinding::time32(std::wstring_view column, time::Time32& buffer) {
  return {std::wstring(column), BufferType::time32, &buffer};
}

std::vector<CellState> read_row(std::span<const ColumnBinding> bindings, const Row& row) {
  // Cells beyond the bindings are ignored, while fewer cells than bindings throw before any buffer
  // is touched.
  if (row.size() < bindings.size()) {
    throw Error(sqlstate::kNoSuchColumn, text::format(L"The row has %d columns, %d are bound",
                                                      static_cast<int>(row.size()), static_cast<int>(bindings.size())));
  }
  std::vector<CellState> states;
  states.reserve(bindings.size());
  for (std::size_t i = 0; i < bindings.size(); ++i) states.push_back(read_cell(bindings[i], row[i]));
  return states;
}

void clear_buffers(std::span<const ColumnBinding> bindings) {
  // The returned states are dropped; a NULL cell does not throw in any case, because each
  // converter returns nullopt before parsing.
  for (const ColumnBinding& binding : bindings) read_cell(binding, std::nullopt);
}

}  // namespace tolmira::odbc
