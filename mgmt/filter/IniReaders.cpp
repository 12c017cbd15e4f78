#include "mgmt/filter/IniReaders.h"

#include "mgmt/filter/FilterIniFileTypes.h"
#include "mgmt/filter/SectionHandlers.h"

namespace {

// Where a continued line is broken, as the registry editor breaks it.
constexpr std::wstring_view kContinuationBreak = L"\r\n  ";

// The characters that a list takes in a buffer: each text with its
// terminator, then the empty text that ends the list.
std::size_t ListLength(const std::vector<std::wstring>& texts) {
  std::size_t length = 1;
  for (const auto& text : texts) length += text.size() + 1;
  return length;
}

// As a profile read reports a buffer it has filled: a list whose length
// (without its final terminator) reaches the size less 2 did not fit.
std::vector<std::wstring> Checked(std::vector<std::wstring> texts, std::size_t size) {
  if (size < 2 || ListLength(texts) - 1 >= size - 2) throw OutOfBufferMemException();
  return texts;
}

bool Continues(const std::wstring& line) { return !line.empty() && line.back() == L'\\'; }

// A line that starts a value of its own never continues another one, even
// after a stray backslash.
bool StartsEntry(const std::wstring& line) { return line.starts_with(L'"') || line.starts_with(L'@'); }

std::vector<std::wstring> JoinContinuations(const std::vector<std::wstring>& lines) {
  std::vector<std::wstring> joined;
  bool continuing = false;
  for (const auto& line : lines) {
    if (continuing && !StartsEntry(line)) {
      joined.back().append(kContinuationBreak).append(line);
    } else {
      joined.push_back(line);
    }
    continuing = Continues(line);
  }
  return joined;
}

}  // namespace

std::vector<std::wstring> SectionNamesReader::Read(const tolmira::profile::IniDocument& file,
                                                   std::size_t size) const {
  return Checked(file.section_names(), size);
}

std::vector<std::wstring> SectionTextReader::Read(const tolmira::profile::IniDocument& file,
                                                  std::size_t size) const {
  return JoinContinuations(Checked(file.section_lines(section_), size));
}

std::vector<std::wstring> SingleNameReader::Read(const tolmira::profile::IniDocument&, std::size_t size) const {
  if (name_.size() + 2 > size) throw OutOfBufferMemException();
  return {name_};
}

void WalkSections(const tolmira::profile::IniDocument& file, const IniReader& names, SectionHandler& handler,
                  std::size_t size) {
  for (const auto& section : names.Read(file, size)) {
    for (const auto& line : SectionTextReader(section).Read(file, size)) handler.HandleLine(section, line);
  }
}
