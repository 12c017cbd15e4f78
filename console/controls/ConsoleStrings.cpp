/*
 * Keeps one process-wide map from resource id to text, seeded with the shared product and caption
 * texts; other parts add to it and lookups read from it.
 */
#include "console/controls/ConsoleStrings.h"

#include <map>

namespace quillane {

namespace {

// A function-local static builds the table on first use, whatever order static initialisers run
// in.
std::map<UINT, std::wstring>& Table() {
  static std::map<UINT, std::wstring> table{
      {IDS_PRODUCT_NAME, L"Tolmira"},
      {IDS_CAPTION_WARNING, L"%s Warning"},
      {IDS_CAPTION_INFORMATION, L"%s Information"},
      {IDS_CAPTION_ERROR, L"%s Error"},
  };
  return table;
}

}  // namespace

void AddConsoleStrings(std::initializer_list<std::pair<UINT, const wchar_t*>> strings) {
  // operator[] inserts a new id or overwrites an existing one, so the last text added wins.
  for (const auto& [id, text] : strings) Table()[id] = text;
}

std::wstring LoadConsoleString(UINT id) {
  const auto found = Table().find(id);
  // find does not insert, so an unknown id gives an empty string and leaves the table as it was.
  return found == Table().end() ? std::wstring() : found->second;
}

}  // namespace quillane
