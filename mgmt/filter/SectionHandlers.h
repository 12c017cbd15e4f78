#pragma once
// What the filter pass does with each line of a section it walks.
#include <set>
#include <string>

#include "mgmt/filter/RegEntry.h"

class SectionHandler {
 public:
  virtual ~SectionHandler() = default;
  virtual void HandleLine(const std::wstring& section, const std::wstring& line) = 0;
};

// Stores each line as an entry of its map; of repeated entries the first
// stays.
class EntryMapHandler final : public SectionHandler {
 public:
  explicit EntryMapHandler(EntryMap& entries) : entries_(entries) {}
  void HandleLine(const std::wstring& section, const std::wstring& line) override;

 private:
  EntryMap& entries_;
};

// The registry keys kept whole from the input: the multi_sz items of every
// line handed to it.
class KeepSetHandler final : public SectionHandler {
 public:
  void HandleLine(const std::wstring& section, const std::wstring& line) override;

  // Whether the key, or one of the keys above it, is in the set.
  bool IsKept(const std::wstring& key_path) const;

 private:
  std::set<std::wstring> kept_;
};

// Applies the input's lines to the result: a value that the result holds
// takes the input's value; a value of a kept key is added; any other line is
// dropped. Section names spelled HKEY_LOCAL_MACHINE\SOFTWARE take the
// spelling HKEY_LOCAL_MACHINE\Software first, the one templates use.
class InputSectionHandler final : public SectionHandler {
 public:
  InputSectionHandler(EntryMap& result, const KeepSetHandler& keep) : result_(result), keep_(keep) {}
  void HandleLine(const std::wstring& section, const std::wstring& line) override;

 private:
  EntryMap& result_;
  const KeepSetHandler& keep_;
};
