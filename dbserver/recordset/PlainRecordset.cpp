/*
 * Reads cells of the current row by position from the text rows that Recordset keeps. Because this
 * class binds no columns, each row holds every result column.
 */
#include "dbserver/recordset/PlainRecordset.h"

#include "platform/odbc/error.h"
#include "platform/text/format.h"

namespace odbc = tolmira::odbc;

std::size_t CPlainRecordset::GetODBCFieldCount() const {
  const auto* row = CurrentRow();
  return row == nullptr ? 0 : row->size();
}

const std::optional<std::wstring>& CPlainRecordset::Cell(std::size_t index) const {
  const auto* row = CurrentRow();
  if (row == nullptr) throw odbc::Error(odbc::sqlstate::kNoCurrentRow, L"The recordset has no current row");
  if (index >= row->size()) {
    throw odbc::Error(odbc::sqlstate::kNoSuchColumn,
                      tolmira::text::format(L"The result has no column %d", static_cast<int>(index)));
  }
  return (*row)[index];
}

// A NULL cell and an empty text both come back empty; IsFieldNullAt tells the two apart.
std::wstring CPlainRecordset::GetFieldValue(std::size_t index) const { return Cell(index).value_or(std::wstring()); }

bool CPlainRecordset::IsFieldNullAt(std::size_t index) const { return !Cell(index).has_value(); }
