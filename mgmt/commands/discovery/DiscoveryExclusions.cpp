/*
 * Reads the exclusion file's text line by line, splitting each line into pieces of 126 characters,
 * and keeps the MAC of each piece that ParseMACIPBuf accepts, in MacToText's form. IsExcludedMac
 * then compares a MAC text against these with SameWord.
 */
#include "mgmt/commands/discovery/DiscoveryExclusions.h"

#include <algorithm>
#include <sstream>

#include "mgmt/commands/handlers/CommandParameters.h"
#include "mgmt/snmp/terminal/MacIpText.h"

namespace {
constexpr std::size_t kLongestLine = 126;
}  // namespace

std::vector<std::string> ExclusionMacs(std::string_view content) {
  std::istringstream in{std::string(content)};
  std::vector<std::string> macs;
  std::string line;
  while (std::getline(in, line)) {
    // A line of 300 characters is parsed as pieces starting at 0, 126 and 252.
    for (std::size_t begin = 0; begin < line.size(); begin += kLongestLine) {
      std::string part = line.substr(begin, kLongestLine);
      MacIpEntry entry{};
      if (ParseMACIPBuf(part.data(), &entry) == 1) macs.push_back(MacToText(entry.mac));
    }
  }
  return macs;
}

bool IsExcludedMac(const std::vector<std::string>& excluded, std::string_view macText) {
  return std::any_of(excluded.begin(), excluded.end(), [&](const std::string& mac) { return SameWord(mac, macText); });
}
