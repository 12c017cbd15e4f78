#pragma once
// A statement of the services' database interface: SQL text with a `?`
// marker for every value, and the values bound to the markers in order.
// Built piece by piece:
//
//   CNTStatement sql(L"Delete From RTPEND Where RTPENDID = ?", {id});
//   sql.Append(L" and CLMACADD = ").AppendValue(mac);
//
// A text alone converts to a statement without values.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/odbc/statement/value.h"
#include "services/dbif/VoskRecords.h"

using SqlValue = tolmira::odbc::Value;

class CNTStatement {
 public:
  CNTStatement() = default;
  CNTStatement(const wchar_t* text) : m_text(text != nullptr ? text : L"") {}
  CNTStatement(std::wstring_view text) : m_text(text) {}
  CNTStatement(std::wstring text) : m_text(std::move(text)) {}
  CNTStatement(std::wstring text, std::vector<SqlValue> values)
      : m_text(std::move(text)), m_values(std::move(values)) {}

  // Appends SQL text as it is; never a value from outside.
  CNTStatement& Append(std::wstring_view text);
  // Appends a `?` marker bound to the value.
  CNTStatement& AppendValue(SqlValue value);
  // Appends the other statement's text and values.
  CNTStatement& AppendStatement(const CNTStatement& other);
  void Clear();

  bool IsEmpty() const { return m_text.empty(); }
  const std::wstring& Text() const { return m_text; }
  const std::vector<SqlValue>& Values() const { return m_values; }

 private:
  std::wstring m_text;
  std::vector<SqlValue> m_values;
};

// A record's date as a value: a timestamp in local time, NULL for kNoDate.
SqlValue DateValue(DBTIME when);

// A timestamp read from the database as a record's date; kNoDate when it is
// not a valid date or lies outside the 32-bit range.
DBTIME DateFromTimestamp(const tolmira::odbc::Timestamp& when);
