// Fuzz entry for INI files: any bytes must read without fault and write back
// unchanged; every section and key must be readable; a value set must read
// back from the rewritten bytes, and a removed section must be gone.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/profile/ini_document.h"

namespace {

void require(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tolmira::profile::IniDocument;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  IniDocument document(bytes);
  require(document.bytes() == bytes);
  const auto sections = document.section_names();
  for (const std::wstring& section : sections) {
    for (const std::wstring& key : document.key_names(section)) require(document.value(section, key).has_value());
    document.section_lines(section);
  }
  const std::wstring section = sections.empty() ? L"Fuzz" : sections.front();
  document.set_value(section, L"FuzzKey", L"fuzz value");
  const IniDocument rewritten(document.bytes());
  require(rewritten.value(section, L"FuzzKey") == L"fuzz value");
  document.remove_section(section);
  require(IniDocument(document.bytes()).key_names(section).empty());
  return 0;
}
