/*
 * Builds MacKey values from a decoded request, from a raw datagram or from a hexadecimal MAC text,
 * and hashes them for unordered containers. Request and datagram keys share one byte-copying
 * helper that clamps hlen to 16, so the same header gives the same key either way.
 */
#include "services/pxeproxy/mac_key.h"

#include <algorithm>

namespace {

constexpr std::size_t kHlenOffset = 2;
constexpr std::size_t kChaddrOffset = 28;

int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  return -1;
}

MacKey KeyOfBytes(std::uint8_t hlen, const std::uint8_t* chaddr) {
  MacKey key;
  key.length = static_cast<std::uint8_t>(std::min<std::size_t>(hlen, kMaxHardwareAddress));
  std::copy_n(chaddr, key.length, key.bytes.begin());
  return key;
}

}  // namespace

std::size_t MacKeyHash::operator()(const MacKey& key) const noexcept {
  // FNV-1a over the length and the bytes.
  std::uint64_t hash = 14695981039346656037ull;
  const auto mix = [&hash](std::uint8_t byte) {
    hash ^= byte;
    hash *= 1099511628211ull;
  };
  // Mixing the length first gives keys that differ only in length different inputs, and bytes past
  // the length are never mixed in.
  mix(key.length);
  for (std::size_t i = 0; i < key.length; ++i) mix(key.bytes[i]);
  return static_cast<std::size_t>(hash);
}

MacKey MacKeyOf(const DhcpPacket& request) { return KeyOfBytes(request.hlen, request.chaddr.data()); }

MacKey MacKeyOfDatagram(std::span<const std::uint8_t> datagram) {
  // A short datagram gets the default key, length 0, the same key as a request whose hlen is 0.
  if (datagram.size() < kBootpHeaderSize) return {};
  return KeyOfBytes(datagram[kHlenOffset], datagram.data() + kChaddrOffset);
}

std::optional<MacKey> MacKeyOfText(std::wstring_view text) {
  // Digits of either case are accepted, so "0a1B" gives length 2 with bytes 0x0A and 0x1B.
  if (text.size() % 2 != 0 || text.size() > 2 * kMaxHardwareAddress) return std::nullopt;
  MacKey key;
  key.length = static_cast<std::uint8_t>(text.size() / 2);
  for (std::size_t i = 0; i < key.length; ++i) {
    const int high = HexDigit(text[2 * i]);
    const int low = HexDigit(text[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    key.bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return key;
}
