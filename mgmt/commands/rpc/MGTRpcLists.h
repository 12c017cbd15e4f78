#pragma once
// The subnet and range lists of the parameters, as the caller holds them
// (null-terminated arrays of pointers), as owned entries, and packed into
// the byte arrays of MGTRpc:
//   - subnets: each text followed by a NUL, one after the other;
//   - ranges: 32 bytes per entry, begin[16] then end[16];
//   - a list without entries: one NUL byte.
// A list keeps at most kMaxListEntries entries and every address at most
// kMaxAddressChars characters; what lies beyond is cut off.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "mgmt/commands/rpc/MGTRpcInterface.h"

// The entries of a caller's list; a null list is empty.
std::vector<std::string> SubnetEntries(char* const* list);
std::vector<IPRange> RangeEntries(IPRange* const* list);

// The number of entries of a caller's list, beyond any limit.
template <typename Entry>
std::size_t CountListEntries(Entry* const* list) {
  std::size_t count = 0;
  while (list != nullptr && list[count] != nullptr) ++count;
  return count;
}

std::vector<std::uint8_t> PackSubnetList(const std::vector<std::string>& subnets);
std::vector<std::uint8_t> PackRangeList(const std::vector<IPRange>& ranges);

// A blob of length 0, or of length 1 holding a NUL, is an empty list.
// Subnet texts end at each NUL (a last text without one ends with the
// blob); a last range entry shorter than 32 bytes is dropped.
std::vector<std::string> UnpackSubnetList(std::span<const std::uint8_t> blob);
std::vector<IPRange> UnpackRangeList(std::span<const std::uint8_t> blob);
