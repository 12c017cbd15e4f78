/*
 * Hands out clipboard format numbers by name from one process-wide table guarded by a mutex; names
 * that differ only in case share a number.
 */
#include <cwctype>
#include <map>
#include <mutex>
#include <string>

#include "platform/mmc/data_object.h"

namespace tolmira::mmc {
namespace {

constexpr UINT kFirstRegisteredFormat = 0xC000;
constexpr UINT kLastRegisteredFormat = 0xFFFF;

struct FormatTable {
  std::mutex mutex;
  std::map<std::wstring, UINT> numbers;  // by the name in upper case
};

FormatTable& format_table() {
  static FormatTable table;
  return table;
}

std::wstring folded(LPCWSTR name) {
  std::wstring key(name);
  for (wchar_t& c : key) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
  return key;
}

}  // namespace
}  // namespace tolmira::mmc

UINT RegisterClipboardFormat(LPCWSTR name) {
  if (name == nullptr || *name == L'\0') return 0;
  auto& table = tolmira::mmc::format_table();
  const std::wstring key = tolmira::mmc::folded(name);
  const std::lock_guard lock(table.mutex);
  if (auto found = table.numbers.find(key); found != table.numbers.end()) return found->second;
  // Numbers go out in order of first registration and entries are never removed, so the table's
  // size gives the next: the third new name gets 0xC002, and once 0x4000 names fill the range, 0
  // is returned.
  const UINT number = tolmira::mmc::kFirstRegisteredFormat + static_cast<UINT>(table.numbers.size());
  if (number > tolmira::mmc::kLastRegisteredFormat) return 0;
  table.numbers.emplace(key, number);
  return number;
}
