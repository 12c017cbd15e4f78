#pragma once
// The arithmetic of the subnet dialog on IPv4 addresses held as 32-bit
// values, the first octet highest.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillane {

// A dotted address of four octets 0 to 255; none for anything else.
std::optional<std::uint32_t> ParseDottedAddress(std::wstring_view text);
std::wstring DottedAddress(std::uint32_t address);

// `bits` leading one bits: 0 gives 0.0.0.0, above 32 gives 255.255.255.255.
std::uint32_t MaskFromBitCount(int bits);
// The one bits before the first zero bit, counted from the highest set bit;
// 0 for 0.0.0.0.
int BitCountFromMask(std::uint32_t mask);
// One of the 32 masks of 1 to 32 leading one bits.
bool IsContiguousMask(std::uint32_t mask);
// The smallest mask of the address's class: 255.0.0.0 for class A,
// 255.255.0.0 for B, 255.255.255.0 for C, none from 224 up.
std::uint32_t ClassMinimumMask(std::uint32_t address);
// The subnet's broadcast address: the address with every host bit set.
inline std::uint32_t BroadcastAddress(std::uint32_t address, std::uint32_t mask) { return address | ~mask; }

}  // namespace quillane
