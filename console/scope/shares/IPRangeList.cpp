#include "console/scope/shares/IPRangeList.h"

#include <algorithm>
#include <cwchar>

namespace quillane {

bool ParseIPRangeLine(std::wstring_view line, tag_IPRANGEINFO& range) {
  const std::size_t comma = line.find(L',');
  if (comma == std::wstring_view::npos || comma + 1 == line.size()) return false;
  range.StartAddress = std::wstring(line.substr(0, comma));
  range.EndAddress = std::wstring(line.substr(comma + 1));
  return true;
}

std::wstring IPRangeLine(const tag_IPRANGEINFO& range) { return range.StartAddress + L"," + range.EndAddress; }

IPOctets ParseOctets(std::wstring_view address) {
  IPOctets octets;
  for (int index = 0; index < 4 && !address.empty(); ++index) {
    const std::size_t dot = address.find(L'.');
    const std::wstring part(address.substr(0, dot));
    octets.octet[index] = static_cast<int>(std::wcstol(part.c_str(), nullptr, 10));
    if (dot == std::wstring_view::npos) break;
    address.remove_prefix(dot + 1);
  }
  return octets;
}

bool IPRangeSortsBefore(const tag_IPRANGEINFO& first, const tag_IPRANGEINFO& second) {
  const IPOctets a = ParseOctets(first.StartAddress);
  const IPOctets b = ParseOctets(second.StartAddress);
  for (int index = 0; index < 4; ++index) {
    if (a.octet[index] != b.octet[index]) return a.octet[index] < b.octet[index];
  }
  return ParseOctets(first.EndAddress).octet[3] < ParseOctets(second.EndAddress).octet[3];
}

bool SameIPRange(const tag_IPRANGEINFO& first, const tag_IPRANGEINFO& second) {
  const IPOctets a = ParseOctets(first.StartAddress);
  const IPOctets b = ParseOctets(second.StartAddress);
  return std::equal(std::begin(a.octet), std::end(a.octet), std::begin(b.octet)) &&
         ParseOctets(first.EndAddress).octet[3] == ParseOctets(second.EndAddress).octet[3];
}

void InsertIPRange(std::list<tag_IPRANGEINFO>& ranges, const tag_IPRANGEINFO& range) {
  const auto after = std::find_if(ranges.begin(), ranges.end(),
                                  [&](const tag_IPRANGEINFO& entry) { return IPRangeSortsBefore(range, entry); });
  ranges.insert(after, range);
}

}  // namespace quillane
