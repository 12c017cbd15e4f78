// selectedips.txt and ipranges.txt: the address ranges and address lines
// that the console selects for a discovery.
#include <arpa/inet.h>

#include <string>
#include <string_view>

#include "platform/fs/files/file_content.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"
#include "services/comms/realtime/DiscoveryPass.h"
#include "services/comms/MasterShareFiles.h"
#include "services/comms/RepositoryShare.h"
#include "services/common/service_log.h"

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

int ReadSelectedIPs(long db, RangeList& ranges, SubnetList& lines) {
  ranges.clear();
  lines.clear();
  const std::wstring path = MasterShareFile(kSelectedIPsFile);
  if (path.empty()) {
    LogMessage(LogLevel::activity, L"Master Share Not Set");
    return 0;
  }
  tolmira::fs::Result<std::string> content = tolmira::fs::read_file(path);
  if (content.error() == ERROR_ACCESS_DENIED) {
    ConnectRepositoryShare(db);
    content = tolmira::fs::read_file(path);
  }
  if (content.error() == ERROR_FILE_NOT_FOUND || content.error() == ERROR_PATH_NOT_FOUND ||
      content.error() == ERROR_ACCESS_DENIED) {
    LogMessage(LogLevel::activity, L"Selectedips.txt not found - no disovery selection specified: %d",
               static_cast<int>(content.error()));
    return 0;
  }
  if (!content) {
    LogMessage(LogLevel::activity, L"Unable to Read ipranges.txt");
    return -1;
  }
  if (content->find(',') != std::string::npos) {
    ranges = ParseRangeLines(*content);
    return static_cast<int>(ranges.size());
  }
  lines = ParseAddressLines(*content);
  return static_cast<int>(lines.size());
}
