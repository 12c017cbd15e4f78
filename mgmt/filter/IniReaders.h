#pragma once
// Lists of texts read from a private-profile file, each within the filter's
// buffer size, and the walk that hands a file's lines to a section handler.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/profile/ini_document.h"

class SectionHandler;

// Reads one list of texts from a file. A list that does not fit a buffer of
// `size` characters (each text with its terminator, the list with one
// more) raises OutOfBufferMemException.
class IniReader {
 public:
  virtual ~IniReader() = default;
  virtual std::vector<std::wstring> Read(const tolmira::profile::IniDocument& file, std::size_t size) const = 0;
};

// Every section name of the file, each once.
class SectionNamesReader final : public IniReader {
 public:
  std::vector<std::wstring> Read(const tolmira::profile::IniDocument& file, std::size_t size) const override;
};

// The lines of one section, in file order, comments and empty lines left
// out. A line ending in a backslash continues on the next one (a long
// binary value) unless that one starts a value of its own ("Name" or @);
// the lines are joined into one, broken as the registry editor breaks
// them, so that no part of a value becomes an entry of its own.
class SectionTextReader final : public IniReader {
 public:
  explicit SectionTextReader(std::wstring section) : section_(std::move(section)) {}
  std::vector<std::wstring> Read(const tolmira::profile::IniDocument& file, std::size_t size) const override;

 private:
  std::wstring section_;
};

// A list of one name, whatever the file holds.
class SingleNameReader final : public IniReader {
 public:
  explicit SingleNameReader(std::wstring name) : name_(std::move(name)) {}
  std::vector<std::wstring> Read(const tolmira::profile::IniDocument& file, std::size_t size) const override;

 private:
  std::wstring name_;
};

// For each section that `names` lists, in order, hands every line of that
// section to the handler together with the section name.
void WalkSections(const tolmira::profile::IniDocument& file, const IniReader& names, SectionHandler& handler,
                  std::size_t size);
