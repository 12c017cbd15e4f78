#pragma once
// A client's hardware address as the proxy's tables key it: the bytes of
// a request's chaddr (hlen of them), or of a MAC text as the database holds
// it (two hexadecimal digits a byte). A request's MAC text is its bytes in
// upper-case digits and the database compares MAC texts without regard to
// case, so a text and a request have equal keys exactly when the database
// would find the one by the other.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "services/pxeproxy/dhcp_packet.h"

struct MacKey {
  std::uint8_t length = 0;
  std::array<std::uint8_t, kMaxHardwareAddress> bytes{};
  bool operator==(const MacKey&) const = default;
};

struct MacKeyHash {
  std::size_t operator()(const MacKey& key) const noexcept;
};

// The key of a request: the first hlen bytes of chaddr (at most 16).
MacKey MacKeyOf(const DhcpPacket& request);
// The same, read from a datagram before it is decoded; an empty key for one
// shorter than the BOOTP header.
MacKey MacKeyOfDatagram(std::span<const std::uint8_t> datagram);
// The key of a MAC text; nothing for a text that equals no request's MAC
// text without regard to case (an odd number of characters, one that is no
// hexadecimal digit, more than 16 bytes).
std::optional<MacKey> MacKeyOfText(std::wstring_view text);
