/*
 * Keeps CTokenList's items in a list together with the running sum of their lengths, which Add and
 * Remove update and which lets GetJoinedLength work without joining. Join rebuilds the joined text
 * on every call, and Split cuts text into pieces that it passes through Add.
 */
#include "common/token_list.h"

#include <algorithm>

namespace {
constexpr std::wstring_view kDefaultSeparator = L"*~*";
}

CTokenList::CTokenList() : m_separator(kDefaultSeparator) {}

CTokenList::~CTokenList() = default;

void CTokenList::Clear() {
  m_items.clear();
  m_total = 0;
  m_joined.clear();
}

void CTokenList::SetSeparator(std::wstring_view separator) { m_separator = separator; }

void CTokenList::Add(std::wstring_view item, bool allowDuplicate) {
  // Contains is a linear, case-sensitive search, so each Add without duplicates costs one pass
  // over the list.
  if (!allowDuplicate && Contains(item)) return;
  m_items.emplace_back(item);
  m_total += static_cast<int>(item.size());
}

bool CTokenList::Contains(std::wstring_view text) const {
  return std::find(m_items.begin(), m_items.end(), text) != m_items.end();
}

bool CTokenList::Remove(std::wstring_view text, bool firstOnly) {
  bool removed = false;
  for (auto it = m_items.begin(); it != m_items.end();) {
    if (*it != text) {
      ++it;
      continue;
    }
    // The length is taken off before erase so that m_total stays the sum of the lengths of the
    // items that remain.
    m_total -= static_cast<int>(it->size());
    it = m_items.erase(it);
    removed = true;
    if (firstOnly) break;
  }
  return removed;
}

int CTokenList::GetJoinedLength() const {
  if (m_items.empty()) return 1;
  // For example, the items "A", "" and "C" with "*~*" give 2 separators of 3, plus 2 characters,
  // plus a terminator: 9.
  return (GetCount() - 1) * static_cast<int>(m_separator.size()) + m_total + 1;
}

const std::wstring& CTokenList::Join() {
  // The text is cleared and rebuilt each time, so it always reflects the current separator and
  // items.
  m_joined.clear();
  for (auto it = m_items.begin(); it != m_items.end(); ++it) {
    if (it != m_items.begin()) m_joined += m_separator;
    m_joined += *it;
  }
  return m_joined;
}

bool CTokenList::Split(bool replace, std::wstring_view separator, std::wstring_view text, int& count) {
  count = 0;
  const std::wstring cut = replace ? std::wstring(separator) : m_separator;
  // An empty separator would be found at every position and never move the loop forward; it is
  // refused before Clear, so the list stays unchanged and count stays 0.
  if (cut.empty()) return false;
  if (replace) Clear();
  for (;;) {
    const std::size_t at = text.find(cut);
    if (at == std::wstring_view::npos) break;
    // Duplicates are kept only with replace; count still goes up for a piece that Add drops.
    Add(text.substr(0, at), replace);
    ++count;
    text.remove_prefix(at + cut.size());
  }
  // Only a non-empty remainder becomes a piece, so "x*~*y*~*" gives two pieces rather than three.
  if (!text.empty()) {
    Add(text, replace);
    ++count;
  }
  return true;
}
