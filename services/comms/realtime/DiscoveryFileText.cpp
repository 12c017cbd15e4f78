// The text of selectedips.txt and ipranges.txt: ranges (start, comma, end)
// and address lines. Pure functions, shared by the reader of the files and
// by the tests of what the console writes.
#include <arpa/inet.h>

#include <string>
#include <string_view>

#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"
#include "services/comms/realtime/DiscoveryPass.h"

using tolmira::text::copy_bounded;

namespace {

// Each line of the text without its line end: a line feed ends a line, a
// carriage return before it is dropped, a last line without a line end
// counts too.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    visit(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// A dotted IPv4 text of at most `maxChars` characters.
bool IsAddressText(std::string_view text, std::size_t maxChars) {
  if (text.empty() || text.size() > maxChars) return false;
  in_addr address{};
  return inet_pton(AF_INET, std::string(text).c_str(), &address) == 1;
}

}  // namespace

RangeList ParseRangeLines(std::string_view text) {
  RangeList ranges;
  ForEachLine(text, [&](std::string_view line) {
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos) return;
    const std::string_view start = Trimmed(line.substr(0, comma));
    const std::string_view end = Trimmed(line.substr(comma + 1));
    if (!IsAddressText(start, 15) || !IsAddressText(end, 15)) return;
    IPRangeW range{};
    copy_bounded(range.begin, std::wstring_view(tolmira::text::widen(start)));
    copy_bounded(range.end, std::wstring_view(tolmira::text::widen(end)));
    ranges.push_back(range);
  });
  return ranges;
}

SubnetList ParseAddressLines(std::string_view text) {
  SubnetList lines;
  ForEachLine(text, [&](std::string_view line) {
    const std::string_view address = Trimmed(line);
    if (!IsAddressText(address, 19)) return;
    AddressLine entry;
    copy_bounded(entry.text, std::wstring_view(tolmira::text::widen(address)));
    lines.push_back(entry);
  });
  return lines;
}

