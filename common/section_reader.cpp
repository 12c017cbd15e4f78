/*
 * Read loads the kept lines of one section through tolmira::profile::read_section into m_entries.
 * It splits each line at its first "=" into a key and, when there is one, a value with any comment
 * removed. The cursor methods move an index over m_entries. The GetCurrent methods return pointers
 * into the entry at that index, valid until the next Read, Reset or Free.
 */
#include "common/section_reader.h"

#include <cwctype>

#include "platform/profile/profile.h"

namespace {

// The value of a line: a ";" begins a comment, which takes the
// non-alphanumeric characters just before it along.
std::wstring value_without_comment(std::wstring_view value) {
  const std::size_t comment = value.find(L';');
  if (comment == std::wstring_view::npos) return std::wstring(value);
  std::size_t end = comment;
  while (end > 0 && !std::iswalnum(static_cast<std::wint_t>(value[end - 1]))) --end;
  return std::wstring(value.substr(0, end));
}

}  // namespace

void CSectionReader::Reset() {
  m_entries.clear();
  m_cursor = 0;
}

void CSectionReader::Free() { m_entries = {}; }

int CSectionReader::Read(const tolmira::fs::PathText& file, std::wstring_view section) {
  if (file.text().empty()) return 0;
  // An empty file name returns before this, so the previous section's lines, section name and file
  // stay as they were.
  Free();
  Reset();
  for (std::wstring& line : tolmira::profile::read_section(file, section)) {
    if (line.empty() || line.front() == L';') continue;
    Entry entry;
    const std::size_t equals = line.find(L'=');
    entry.key = line.substr(0, equals);
    if (equals != std::wstring::npos) {
      entry.value = value_without_comment(std::wstring_view(line).substr(equals + 1));
    }
    entry.line = std::move(line);
    m_entries.push_back(std::move(entry));
  }
  m_section = section;
  m_file = file.text();
  return 1;
}

const CSectionReader::Entry* CSectionReader::current() const {
  // The bounds check makes every getter return null on an empty reader instead of indexing
  // m_entries.
  if (m_cursor < 0 || m_cursor >= GetCount()) return nullptr;
  return &m_entries[static_cast<std::size_t>(m_cursor)];
}

const wchar_t* CSectionReader::GetCurrent() const {
  const Entry* entry = current();
  return entry ? entry->line.c_str() : nullptr;
}

const wchar_t* CSectionReader::GetCurrentKey() const {
  const Entry* entry = current();
  return entry ? entry->key.c_str() : nullptr;
}

const wchar_t* CSectionReader::GetCurrentValue() const {
  const Entry* entry = current();
  return entry && entry->value ? entry->value->c_str() : nullptr;
}

int CSectionReader::First() {
  if (m_entries.empty()) return 0;
  m_cursor = 0;
  return 1;
}

int CSectionReader::Next() {
  // On an empty reader 0 + 1 >= 0, so Next returns 0 and the cursor stays 0.
  if (m_cursor + 1 >= GetCount()) return 0;
  ++m_cursor;
  return 1;
}

int CSectionReader::Prev() {
  if (m_cursor <= 0) return 0;
  --m_cursor;
  return 1;
}
