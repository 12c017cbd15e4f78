/*
 * Add copies each text into m_items and adds its length + 1 to m_total. GetArray then lays the
 * texts end to end in m_packed and points one m_array entry at the start of each, ending with a
 * null. GetArray builds the array once and hands back the same one until FreeArray empties
 * m_array.
 */
#include "common/packed_string_list.h"

#include <algorithm>
#include <new>

int CPackedStringList::Add(std::wstring_view text) {
  if (text.empty()) return 0;
  try {
    m_items.emplace_back(text);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  // m_total grows only after the item is stored, so it always equals the buffer size GetArray
  // needs.
  m_total += static_cast<int>(text.size()) + 1;
  return 1;
}

int CPackedStringList::Clear() {
  m_items.clear();
  m_total = 0;
  FreeArray();
  return 1;
}

const wchar_t* const* CPackedStringList::GetArray() {
  if (!m_array.empty()) return m_array.data();
  if (m_items.empty()) return nullptr;
  try {
    // m_total gives the exact size: items "ab" and "c" need 3 + 2 = 5 zeroed characters, and the
    // zero fill supplies each terminator.
    m_packed.assign(static_cast<std::size_t>(m_total), L'\0');
    m_array.reserve(m_items.size() + 1);
    wchar_t* next = m_packed.data();
    for (const std::wstring& item : m_items) {
      m_array.push_back(next);
      next = std::copy(item.begin(), item.end(), next) + 1;  // the terminator is already there
    }
    m_array.push_back(nullptr);
  } catch (const std::bad_alloc&) {
    FreeArray();
    return nullptr;
  }
  return m_array.data();
}

int CPackedStringList::FreeArray() {
  const bool existed = !m_array.empty();
  m_array = {};
  m_packed = {};
  return existed ? 1 : 0;
}
