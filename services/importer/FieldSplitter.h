#pragma once
// Splits a text at every occurrence of a delimiter.
#include <string>
#include <string_view>
#include <vector>

class FieldSplitter {
 public:
  explicit FieldSplitter(std::wstring delimiter) : m_delimiter(std::move(delimiter)) {}

  // Every stretch before a delimiter is a field, empty ones included; the
  // rest after the last delimiter is a field only when it is not empty. An
  // empty delimiter gives no fields.
  void Split(std::wstring_view text);

  const std::vector<std::wstring>& Fields() const { return m_fields; }

 private:
  std::wstring m_delimiter;
  std::vector<std::wstring> m_fields;
};
