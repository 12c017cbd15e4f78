#pragma once
// The lines of one section of an INI-style file, read into memory and walked
// forwards and backwards (the [Script] section of scripts and packages).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/paths/path_text.h"

class CSectionReader {
 public:
  CSectionReader() { Reset(); }
  ~CSectionReader() { Free(); }

  // Forgets every line: count and cursor 0.
  void Reset();
  // Releases the lines.
  void Free();

  // Keeps each line of the section that is not empty and does not begin
  // with ";", in file order. 1 when read, also for a missing file or
  // section; 0 for an empty file name.
  int Read(const tolmira::fs::PathText& file, std::wstring_view section);

  // The full text of the current line; null when no line is kept.
  const wchar_t* GetCurrent() const;
  // The current line's text before its first "=".
  const wchar_t* GetCurrentKey() const;
  // The text after the first "=", ending before a ";" that starts a comment
  // together with the non-alphanumeric characters just before it; null when
  // the line has no "=".
  const wchar_t* GetCurrentValue() const;

  // 1 and the cursor on the first line; 0 when no line is kept.
  int First();
  // 1 and the cursor on the next line; 0 at the last line.
  int Next();
  // 1 and the cursor on the previous line; 0 at the first line.
  int Prev();

  int GetCount() const { return static_cast<int>(m_entries.size()); }
  int GetCursor() const { return m_cursor; }
  const std::wstring& GetSection() const { return m_section; }
  const std::wstring& GetFile() const { return m_file; }

 private:
  struct Entry {
    std::wstring line;
    std::wstring key;
    std::optional<std::wstring> value;
  };
  const Entry* current() const;

  std::vector<Entry> m_entries;
  int m_cursor = 0;
  std::wstring m_section;
  std::wstring m_file;
};
