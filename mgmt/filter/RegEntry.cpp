/*
 * Turns registry-file section lines into entries and back again. ParseEntryLine splits a line into
 * a name and a value. The value text and any backslash escapes in the name are kept as written, so
 * FormatEntryLine writes the same text out again. RegEntry and MultiSzEntry parse their line when
 * they are constructed. InsertEntry and StoreEntry differ only when the key is already taken: the
 * first keeps the old entry, the second replaces it.
 */
#include "mgmt/filter/RegEntry.h"

#include <utility>

namespace {

constexpr std::wstring_view kMultiSzPrefix = L"multi_sz:";
constexpr std::wstring_view kDefaultValueName = L"@";

// The position of the quote that closes a quoted name opened at 0, skipping
// characters escaped by a backslash; npos when it is never closed.
std::size_t ClosingQuote(std::wstring_view line) {
  // The scan starts just after the opening quote, and a backslash makes it pass over the next
  // character. For "a\"b" the escaped quote at 3 is skipped and 5 is returned, and the escape
  // stays in the name.
  for (std::size_t i = 1; i < line.size(); ++i) {
    if (line[i] == L'\\') {
      ++i;
    } else if (line[i] == L'"') {
      return i;
    }
  }
  return std::wstring_view::npos;
}

}  // namespace

EntryLine ParseEntryLine(std::wstring_view line) {
  if (!line.empty() && line.front() == L'"') {
    if (const std::size_t close = ClosingQuote(line); close != std::wstring_view::npos) {
      const std::size_t equals = line.find(L'=', close);
      return {std::wstring(line.substr(1, close - 1)),
              equals == std::wstring_view::npos ? std::wstring() : std::wstring(line.substr(equals + 1))};
    }
  }
  // An unclosed quote also falls through to here, so "\"Open=1" gives the name "\"Open" with its
  // quote.
  const std::size_t equals = line.find(L'=');
  std::wstring_view name = line.substr(0, equals);
  if (name == kDefaultValueName) name = {};
  return {std::wstring(name),
          equals == std::wstring_view::npos ? std::wstring() : std::wstring(line.substr(equals + 1))};
}

std::vector<std::wstring> SplitMultiSz(std::wstring_view value) {
  std::vector<std::wstring> items;
  // Only the prefix's length is used here; the first nine characters are passed over without being
  // compared.
  if (value.size() <= kMultiSzPrefix.size()) return items;
  std::wstring_view rest = value.substr(kMultiSzPrefix.size());
  for (;;) {
    const std::size_t open = rest.find(L'"');
    if (open == std::wstring_view::npos) break;
    const std::size_t close = rest.find(L'"', open + 1);
    if (close == std::wstring_view::npos) break;
    items.emplace_back(rest.substr(open + 1, close - open - 1));
    rest.remove_prefix(close + 1);
  }
  return items;
}

RegEntry::RegEntry(std::wstring section, std::wstring_view line) {
  EntryLine parsed = ParseEntryLine(line);
  key_ = {std::move(section), std::move(parsed.name)};
  value_ = std::move(parsed.value);
}

MultiSzEntry::MultiSzEntry(std::wstring section, std::wstring_view line)
    : RegEntry(std::move(section), line), items_(SplitMultiSz(Value())) {}

// The key is copied out first so that it does not refer into the entry being moved. try_emplace
// leaves the entry untouched when the key is taken.
bool InsertEntry(EntryMap& entries, RegEntry entry) {
  EntryKey key = entry.Key();
  return entries.try_emplace(std::move(key), std::move(entry)).second;
}

void StoreEntry(EntryMap& entries, RegEntry entry) {
  EntryKey key = entry.Key();
  entries.insert_or_assign(std::move(key), std::move(entry));
}

std::wstring FormatEntryLine(const RegEntry& entry) {
  if (entry.Name().empty()) return std::wstring(kDefaultValueName) + L"=" + entry.Value();
  return L"\"" + entry.Name() + L"\"=" + entry.Value();
}
