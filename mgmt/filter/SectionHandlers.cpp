/*
 * Handlers for WalkSections. EntryMapHandler fills a map, and KeepSetHandler collects the key
 * paths to keep. InputSectionHandler reads both, so the result and the keep set must be filled
 * before it is handed input lines.
 */
#include "mgmt/filter/SectionHandlers.h"

#include <string_view>

namespace {

constexpr std::wstring_view kSoftwareUpper = L"HKEY_LOCAL_MACHINE\\SOFTWARE";
constexpr std::wstring_view kSoftwareTemplate = L"HKEY_LOCAL_MACHINE\\Software";

std::wstring WithTemplateSoftwareSpelling(std::wstring section) {
  // Each replacement has the same length as the text it replaces, so the search resumes just past
  // it. Only the exact upper-case spelling is changed.
  for (std::size_t at = section.find(kSoftwareUpper); at != std::wstring::npos;
       at = section.find(kSoftwareUpper, at + kSoftwareTemplate.size())) {
    section.replace(at, kSoftwareUpper.size(), kSoftwareTemplate);
  }
  return section;
}

}  // namespace

void EntryMapHandler::HandleLine(const std::wstring& section, const std::wstring& line) {
  InsertEntry(entries_, RegEntry(section, line));
}

void KeepSetHandler::HandleLine(const std::wstring& section, const std::wstring& line) {
  const MultiSzEntry entry(section, line);
  kept_.insert(entry.Items().begin(), entry.Items().end());
}

bool KeepSetHandler::IsKept(const std::wstring& key_path) const {
  std::wstring_view path = key_path;
  // Drops one path component per round: for A\B\C it tries A\B\C, then A\B, then A. An empty item
  // in the set is never tried, so it keeps nothing.
  for (;;) {
    if (kept_.contains(std::wstring(path))) return true;
    const std::size_t last = path.rfind(L'\\');
    if (last == std::wstring_view::npos) return false;
    path = path.substr(0, last);
  }
}

void InputSectionHandler::HandleLine(const std::wstring& section, const std::wstring& line) {
  RegEntry entry(WithTemplateSoftwareSpelling(section), line);
  if (const auto found = result_.find(entry.Key()); found != result_.end()) {
    found->second.SetValue(entry.Value());
  } else if (keep_.IsKept(entry.Section())) {
    InsertEntry(result_, std::move(entry));
  }
}
