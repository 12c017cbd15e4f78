#include "services/dbif/database/NTTableRecordset.h"

#include <limits>
#include <optional>
#include <string>

#include "platform/odbc/statement/value_text.h"
#include "platform/text/format.h"

using table_binding::DateField;
using table_binding::NumberField;
using table_binding::TextField;

namespace {

using Cell = std::optional<std::wstring>;

void Clear(const TextField& field) { field.chars[0] = L'\0'; }
void Clear(const NumberField& field) { *field.value = 0; }
void Clear(const DateField& field) { *field.value = kNoDate; }

// Each Store converts one cell into its field; false when the value is not
// of the field's kind.
bool Store(const TextField& field, const Cell& cell) {
  tolmira::text::copy_bounded(field.chars, field.width, std::wstring_view(cell ? *cell : std::wstring()));
  return true;
}

bool Store(const NumberField& field, const Cell& cell) {
  if (!cell) {
    *field.value = 0;
    return true;
  }
  const std::optional<std::int64_t> number = tolmira::odbc::parse_int64(*cell);
  if (!number || *number < std::numeric_limits<std::int32_t>::min() ||
      *number > std::numeric_limits<std::int32_t>::max()) {
    return false;
  }
  *field.value = static_cast<std::int32_t>(*number);
  return true;
}

bool Store(const DateField& field, const Cell& cell) {
  if (!cell) {
    *field.value = kNoDate;
    return true;
  }
  const std::optional<tolmira::odbc::Timestamp> when = tolmira::odbc::parse_timestamp(*cell);
  if (!when) return false;
  *field.value = DateFromTimestamp(*when);
  return true;
}

const wchar_t* Expected(const TextField&) { return L"a text"; }
const wchar_t* Expected(const NumberField&) { return L"a 32-bit number"; }
const wchar_t* Expected(const DateField&) { return L"a date and time"; }

}  // namespace

void CNTTableRecordset::BindText(wchar_t* field, std::size_t width) { m_bindings.push_back(TextField{field, width}); }

void CNTTableRecordset::BindLong(std::int32_t& field) { m_bindings.push_back(NumberField{&field}); }

void CNTTableRecordset::BindDate(DBTIME& field) { m_bindings.push_back(DateField{&field}); }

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
  if (!m_strFilter.IsEmpty()) m_strSQL.Append(L" ").Append(FilterJoin()).Append(L" ").AppendStatement(m_strFilter);
  if (!m_strSort.empty()) m_strSQL.Append(L" Order by ").Append(m_strSort);
}

int CNTTableRecordset::BindColumns() {
  m_bindings.clear();
  if (m_nFields == 0) return 1;
  BindFields();
  return m_bindings.size() == static_cast<std::size_t>(m_nFields) && m_bindings.size() <= ResultColumnCount() ? 1 : 0;
}

void CNTTableRecordset::ClearFields() {
  for (const Binding& binding : m_bindings) std::visit([](const auto& field) { Clear(field); }, binding);
}

void CNTTableRecordset::ConvertRow() {
  if (CurrentCell(1) == nullptr) {
    ClearFields();
    return;
  }
  for (std::size_t i = 0; i < m_bindings.size(); ++i) {
    const Cell& cell = *CurrentCell(i + 1);
    if (std::visit([&](const auto& field) { return Store(field, cell); }, m_bindings[i])) continue;
    ClearFields();
    FailRow(tolmira::text::format(L"The column %s holds '%s', which is not %s", ResultColumnName(i + 1), *cell,
                                  std::visit([](const auto& field) { return Expected(field); }, m_bindings[i])));
    return;
  }
}
