/*
 * Converts IPv4 addresses between dotted text and 32-bit values with the first octet highest, and
 * derives subnet masks from them.
 */
#include "console/dialogs/configuration/SubnetAddress.h"

#include <arpa/inet.h>

#include <bit>

#include "platform/text/format.h"
#include "platform/text/text.h"

namespace quillane {

std::optional<std::uint32_t> ParseDottedAddress(std::wstring_view text) {
  in_addr address{};
  if (text.empty() || inet_pton(AF_INET, tolmira::text::narrow(text).c_str(), &address) != 1) return std::nullopt;
  return ntohl(address.s_addr);
}

std::wstring DottedAddress(std::uint32_t address) {
  return tolmira::text::format(L"%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                               address & 0xFF);
}

std::uint32_t MaskFromBitCount(int bits) {
  if (bits <= 0) return 0;
  if (bits >= 32) return 0xFFFFFFFFu;
  // 24 bits: 1 << 8 is 0x100, minus one gives 0xFF, and inverting gives 0xFFFFFF00.
  return ~((1u << (32 - bits)) - 1);
}

int BitCountFromMask(std::uint32_t mask) {
  if (mask == 0) return 0;
  const int highest = 31 - std::countl_zero(mask);
  // The highest set bit is shifted to bit 31 first: 0x00FF0000 becomes 0xFF000000, giving 8.
  return std::countl_one(mask << (31 - highest));
}

// 0xFF00FF00 has 8 leading ones but 16 set bits, so it fails.
bool IsContiguousMask(std::uint32_t mask) { return mask != 0 && std::countl_one(mask) == std::popcount(mask); }

std::uint32_t ClassMinimumMask(std::uint32_t address) {
  const std::uint32_t first = address >> 24;
  if (first <= 127) return 0xFF000000u;
  if (first <= 191) return 0xFFFF0000u;
  if (first <= 223) return 0xFFFFFF00u;
  return 0;
}

}  // namespace quillane
