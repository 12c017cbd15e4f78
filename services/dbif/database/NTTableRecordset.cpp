/*
 * Turns the derived class's bind calls into ODBC column bindings and builds the default SELECT
 * from the filter and sort. After each fetch it converts the current row into the row record
 * through those bindings.
 */
#include "services/dbif/database/NTTableRecordset.h"

#include "platform/odbc/error.h"

namespace odbc = tolmira::odbc;

// The columns are named when the result is known (BindColumns).
void CNTTableRecordset::BindText(wchar_t* field, std::size_t width) {
  m_bindings.push_back(odbc::ColumnBinding::fixed_text({}, field, width));
}

void CNTTableRecordset::BindLong(std::int32_t& field) { m_bindings.push_back(odbc::ColumnBinding::int32({}, field)); }

void CNTTableRecordset::BindDate(DBTIME& field) { m_bindings.push_back(odbc::ColumnBinding::time32({}, field)); }

void CNTTableRecordset::Bind(const tolmira::tables::Column& column, std::int32_t& field) {
  if (column.kind == tolmira::tables::ColumnKind::date) {
    BindDate(field);
  } else {
    BindLong(field);
  }
}

void CNTTableRecordset::GetDefaultSQL(const CNTStatement* statement) {
  if (statement != nullptr) {
    m_strSQL = *statement;
    return;
  }
  m_strSQL = CNTStatement(DefaultSelect());
  // With filter "X = ?", the text becomes "<select> Where X = ?" and the filter's values become
  // the statement's values.
  if (!m_strFilter.IsEmpty()) m_strSQL.Append(L" ").Append(FilterJoin()).Append(L" ").AppendStatement(m_strFilter);
  if (!m_strSort.empty()) m_strSQL.Append(L" Order by ").Append(m_strSort);
}

int CNTTableRecordset::BindColumns() {
  // Cleared first, so reopening does not stack bindings from an earlier Open.
  m_bindings.clear();
  if (m_nFields == 0) return 1;
  BindFields();
  // Returns 0 when BindFields bound a number of columns other than m_nFields, or more columns than
  // the result returns.
  if (m_bindings.size() != static_cast<std::size_t>(m_nFields) || m_bindings.size() > ResultColumnCount()) return 0;
  // Result columns are numbered from 1, so binding i takes the name of column i + 1.
  for (std::size_t i = 0; i < m_bindings.size(); ++i) m_bindings[i].column = ResultColumnName(i + 1);
  return 1;
}

void CNTTableRecordset::ConvertRow() {
  const odbc::Row* row = CurrentRow();
  if (row == nullptr) {
    odbc::clear_buffers(m_bindings);
    return;
  }
  try {
    odbc::read_row(m_bindings, *row);
  } catch (const odbc::Error& error) {
    odbc::clear_buffers(m_bindings);
    FailRow(error.message());
  }
}
