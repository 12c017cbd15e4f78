/*
 * Builds SQL text and its bound values together, one value per `?` marker in marker order, and
 * converts record dates to and from SQL timestamps.
 */
#include "services/dbif/database/NTStatement.h"

#include <optional>

CNTStatement& CNTStatement::Append(std::wstring_view text) {
  m_text += text;
  return *this;
}

CNTStatement& CNTStatement::AppendValue(SqlValue value) {
  m_text += L'?';
  m_values.push_back(std::move(value));
  return *this;
}

// Text and values are appended as a pair, so the other statement's markers keep their own values
// after ours.
CNTStatement& CNTStatement::AppendStatement(const CNTStatement& other) {
  m_text += other.m_text;
  m_values.insert(m_values.end(), other.m_values.begin(), other.m_values.end());
  return *this;
}

void CNTStatement::Clear() {
  m_text.clear();
  m_values.clear();
}

SqlValue DateValue(DBTIME when) { return SqlValue(tolmira::time::DateTime::from_time_t(when).to_sql()); }

DBTIME DateFromTimestamp(const tolmira::odbc::Timestamp& when) {
  return tolmira::time::DateTime::from_sql(when).to_time_t();
}
