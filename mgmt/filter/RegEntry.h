#pragma once
// The entries of registry-file sections: a line "Name"=value parsed into the
// value name and the value, which stays in registry-file notation.
#include <compare>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The name and the value of one line.
//   - "Name"=value: the name is the text between the double quotes (a
//     backslash escapes the next character, so "a\"b" is one name) and the
//     value follows the first equals sign after the closing quote.
//   - Name=value: the name is the text before the first equals sign; a line
//     that opens a quote and never closes it is read this way too.
//   - The name @ without quotes is the key's default value, kept as the
//     empty name (as the registry itself names it).
//   - A line without an equals sign is all name, with an empty value.
struct EntryLine {
  std::wstring name;
  std::wstring value;
};
EntryLine ParseEntryLine(std::wstring_view line);

// The items of a multi_sz value: the double-quoted texts after the nine
// characters of "multi_sz:", in order. An empty pair of quotes is an empty
// item, text between the pairs is ignored, and a last unmatched quote ends
// the list.
std::vector<std::wstring> SplitMultiSz(std::wstring_view value);

// A result entry is found by its section and its value name, compared
// exactly, code unit by code unit; sections sort first.
struct EntryKey {
  std::wstring section;
  std::wstring name;
  auto operator<=>(const EntryKey&) const = default;
};

// One entry of a section.
class RegEntry {
 public:
  RegEntry(std::wstring section, std::wstring_view line);
  RegEntry(const RegEntry&) = default;
  RegEntry(RegEntry&&) = default;
  RegEntry& operator=(const RegEntry&) = default;
  RegEntry& operator=(RegEntry&&) = default;
  virtual ~RegEntry() = default;

  const std::wstring& Section() const { return key_.section; }
  const std::wstring& Name() const { return key_.name; }
  const std::wstring& Value() const { return value_; }
  const EntryKey& Key() const { return key_; }
  void SetValue(std::wstring value) { value_ = std::move(value); }

 private:
  EntryKey key_;
  std::wstring value_;
};

// An entry whose value is a multi_sz list, with its items.
class MultiSzEntry : public RegEntry {
 public:
  MultiSzEntry(std::wstring section, std::wstring_view line);

  const std::vector<std::wstring>& Items() const { return items_; }

 private:
  std::vector<std::wstring> items_;
};

// Entries by section and value name; each key once.
using EntryMap = std::map<EntryKey, RegEntry>;

// Stores the entry; false, leaving the map as it was, when its key is taken.
bool InsertEntry(EntryMap& entries, RegEntry entry);
// Stores the entry in place of any entry with its key.
void StoreEntry(EntryMap& entries, RegEntry entry);

// The line of a registry file for an entry: "Name"=value, or @=value for
// the default value.
std::wstring FormatEntryLine(const RegEntry& entry);
