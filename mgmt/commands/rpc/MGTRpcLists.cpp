/*
 * Converts the subnet and range lists between three forms: the caller's null-terminated pointer
 * arrays, owned vectors, and the packed byte blobs of MGTRpc. SubnetEntries and RangeEntries copy
 * a caller's array, the Pack functions build a blob from the vectors, and the Unpack functions
 * parse one back. Every address on every path passes through AddressText, directly or by way of
 * CleanRange, so it is cut at its first NUL and at kMaxAddressChars. Each loop also stops after
 * kMaxListEntries entries. An empty list packs to the single NUL byte of kEmptyList, which
 * IsEmptyBlob turns back into an empty list.
 */
#include "mgmt/commands/rpc/MGTRpcLists.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/text/bounded_copy.h"

namespace {

std::string AddressText(std::string_view text) {
  return std::string(text.substr(0, std::min(text.find('\0'), kMaxAddressChars)));
}

// Starts from a value-initialized range, so any byte of begin or end that copy_bounded does not
// write stays zero in the result.
IPRange CleanRange(const IPRange& range) {
  IPRange clean{};
  tolmira::text::copy_bounded(clean.begin, std::string_view(AddressText(tolmira::text::field_view(range.begin))));
  tolmira::text::copy_bounded(clean.end, std::string_view(AddressText(tolmira::text::field_view(range.end))));
  return clean;
}

// Only these two shapes are empty; a one-byte blob holding anything but NUL is parsed as a list.
bool IsEmptyBlob(std::span<const std::uint8_t> blob) { return blob.empty() || (blob.size() == 1 && blob[0] == 0); }

const std::vector<std::uint8_t> kEmptyList = {0};
// The width of begin, used for end as well, both when packing and when unpacking.
constexpr std::size_t kRangeFieldSize = sizeof(IPRange::begin);

}  // namespace

std::vector<std::string> SubnetEntries(char* const* list) {
  std::vector<std::string> entries;
  // Stops at a null list, at the first null pointer, or after kMaxListEntries entries; later
  // entries are dropped without notice.
  for (std::size_t i = 0; list != nullptr && list[i] != nullptr && i < kMaxListEntries; ++i) {
    entries.push_back(AddressText(list[i]));
  }
  return entries;
}

std::vector<IPRange> RangeEntries(IPRange* const* list) {
  std::vector<IPRange> entries;
  for (std::size_t i = 0; list != nullptr && list[i] != nullptr && i < kMaxListEntries; ++i) {
    entries.push_back(CleanRange(*list[i]));
  }
  return entries;
}

std::vector<std::uint8_t> PackSubnetList(const std::vector<std::string>& subnets) {
  if (subnets.empty()) return kEmptyList;
  std::vector<std::uint8_t> blob;
  for (std::size_t i = 0; i < subnets.size() && i < kMaxListEntries; ++i) {
    const std::string text = AddressText(subnets[i]);
    blob.insert(blob.end(), text.begin(), text.end());
    blob.push_back(0);
  }
  return blob;
}

std::vector<std::uint8_t> PackRangeList(const std::vector<IPRange>& ranges) {
  if (ranges.empty()) return kEmptyList;
  std::vector<std::uint8_t> blob;
  for (std::size_t i = 0; i < ranges.size() && i < kMaxListEntries; ++i) {
    const IPRange clean = CleanRange(ranges[i]);
    // Both fields go out at full field width, the zeros after each text included, so every entry
    // has the same size.
    for (const char* field : {clean.begin, clean.end}) blob.insert(blob.end(), field, field + kRangeFieldSize);
  }
  return blob;
}

std::vector<std::string> UnpackSubnetList(std::span<const std::uint8_t> blob) {
  std::vector<std::string> subnets;
  if (IsEmptyBlob(blob)) return subnets;
  const std::string_view text(reinterpret_cast<const char*>(blob.data()), blob.size());
  std::size_t start = 0;
  while (start < text.size() && subnets.size() < kMaxListEntries) {
    // A last text without a NUL makes find return npos, which min clamps to the end of the blob.
    const std::size_t end = std::min(text.find('\0', start), text.size());
    subnets.push_back(AddressText(text.substr(start, end - start)));
    // Steps past the NUL; for "a\0" start becomes 2, equal to the size, so no empty text follows,
    // while "a\0\0" yields {"a", ""}.
    start = end + 1;
  }
  return subnets;
}

std::vector<IPRange> UnpackRangeList(std::span<const std::uint8_t> blob) {
  std::vector<IPRange> ranges;
  if (IsEmptyBlob(blob)) return ranges;
  // Only whole entries are read; a trailing part shorter than sizeof(IPRange) is dropped.
  for (std::size_t offset = 0; offset + sizeof(IPRange) <= blob.size() && ranges.size() < kMaxListEntries;
       offset += sizeof(IPRange)) {
    IPRange range{};
    std::memcpy(range.begin, blob.data() + offset, kRangeFieldSize);
    std::memcpy(range.end, blob.data() + offset + kRangeFieldSize, kRangeFieldSize);
    // CleanRange re-cuts both fields, so an unterminated field from the blob still ends within the
    // limits.
    ranges.push_back(CleanRange(range));
  }
  return ranges;
}
