/*
 * Splits a wide text at each delimiter, keeping empty inner fields but dropping an empty remainder
 * after the last delimiter.
 */
#include "services/importer/FieldSplitter.h"

void FieldSplitter::Split(std::wstring_view text) {
  m_fields.clear();
  if (m_delimiter.empty()) return;
  std::size_t start = 0;
  for (std::size_t at = text.find(m_delimiter); at != std::wstring_view::npos;
       at = text.find(m_delimiter, start)) {
    m_fields.emplace_back(text.substr(start, at - start));
    start = at + m_delimiter.size();
  }
  if (start < text.size()) m_fields.emplace_back(text.substr(start));
}
