/*
 * Builds the whole output text in memory, then encodes it as UTF-16LE after the fixed header
 * bytes. RegistryText puts a blank line before every section header, so the file's last entry has
 * no blank line after it.
 */
#include "mgmt/filter/RegistryFileWriter.h"

#include "mgmt/filter/FileHeader.h"
#include "platform/text/text.h"

namespace {

constexpr std::wstring_view kSignature = L"Windows Registry Editor Version 5.00";
constexpr std::wstring_view kImageUpgrade = L"HKEY_LOCAL_MACHINE\\ImageUpgrade";
constexpr std::wstring_view kBuildVerLine = L"\"BuildVer\"=";
constexpr std::wstring_view kLineEnd = L"\r\n";

class RegistryText {
 public:
  explicit RegistryText(std::wstring_view signature) { text_.append(signature).append(kLineEnd); }

  void Section(std::wstring_view section) {
    text_.append(kLineEnd).append(L"[").append(section).append(L"]").append(kLineEnd);
  }
  void Entry(const RegEntry& entry) { text_.append(FormatEntryLine(entry)).append(kLineEnd); }

  const std::wstring& Text() const { return text_; }

 private:
  std::wstring text_;
};

}  // namespace

std::string FormatRegistryFile(const EntryMap& result) {
  RegistryText out(kSignature);

  // A "BuildVer" entry with an empty value; it is written only when the result holds no BuildVer
  // entry of its own.
  const RegEntry build_ver(std::wstring(kImageUpgrade), kBuildVerLine);
  const auto given = result.find(build_ver.Key());
  out.Section(kImageUpgrade);
  out.Entry(given != result.end() ? given->second : build_ver);
  for (const auto& [key, entry] : result) {
    if (key.section == kImageUpgrade && key != build_ver.Key()) out.Entry(entry);
  }

  const std::wstring* open_section = nullptr;
  // The map orders keys by section first, so each section's entries sit next to each other and one
  // header per run is enough. The pointer into the const map's keys stays valid for the whole
  // loop.
  for (const auto& [key, entry] : result) {
    if (key.section == kImageUpgrade) continue;
    if (!open_section || *open_section != key.section) {
      out.Section(key.section);
      open_section = &key.section;
    }
    out.Entry(entry);
  }
  return std::string(kFileHeader) + tolmira::text::to_utf16le_bytes(out.Text());
}
