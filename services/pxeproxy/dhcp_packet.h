#pragma once
// The DHCP/BOOTP packet of the PXE proxy: pure functions from bytes to a
// record and back, with no sockets.
//
// A request is read from its fixed BOOTP header (236 bytes), the magic
// cookie and the options from byte 240 up to the end option or the end of
// the data (pad bytes skipped; an option running past the end of the data
// ends the list). Addresses in the record are in host order.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "services/pxeproxy/boot_menu_item.h"

inline constexpr std::size_t kBootpHeaderSize = 236;
inline constexpr std::size_t kDhcpOptionsOffset = 240;
inline constexpr std::size_t kDhcpBufferSize = 2000;
inline constexpr std::uint8_t kBootRequest = 1;
inline constexpr std::uint8_t kBootReply = 2;
inline constexpr std::size_t kMaxHardwareAddress = 16;

// DHCP message types (option 53).
inline constexpr std::uint8_t DHCPDISCOVER = 1;
inline constexpr std::uint8_t DHCPOFFER = 2;
inline constexpr std::uint8_t DHCPREQUEST = 3;
inline constexpr std::uint8_t DHCPACK = 5;

inline constexpr std::uint16_t kDhcpServerPort = 67;
inline constexpr std::uint16_t kDhcpClientPort = 68;
inline constexpr std::uint16_t kBootServerPort = 4011;
inline constexpr std::uint32_t kBroadcastAddress = 0xFFFFFFFF;

// The file name of every proxy reply.
inline constexpr std::string_view kProxyBootFile = "bstrap.0";
// The longest prompt text sent (sub-option 10); a longer one is cut.
inline constexpr std::size_t kMaxPromptBytes = 128;

struct DhcpOption {
  std::uint8_t code = 0;
  std::vector<std::uint8_t> value;
  bool operator==(const DhcpOption&) const = default;
};

struct DhcpPacket {
  std::uint8_t op = 0, htype = 0, hlen = 0, hops = 0;
  std::uint32_t xid = 0;
  std::uint16_t secs = 0, flags = 0;
  std::uint32_t ciaddr = 0, yiaddr = 0, siaddr = 0, giaddr = 0;
  std::array<std::uint8_t, 16> chaddr{};
  std::array<std::uint8_t, 64> sname{};
  std::array<std::uint8_t, 128> file{};
  bool magicCookie = false;
  std::vector<DhcpOption> options;  // in the order received
  bool operator==(const DhcpPacket&) const = default;
};

// A PXE boot item request (option 43, sub-option 71).
struct BootItemRequest {
  bool hasBootItem = false;  // sub-option 71 was there with 4 bytes
  std::uint16_t type = 0;
  std::uint16_t layer = 0;
};

// Nothing when the data is shorter than the BOOTP header.
std::optional<DhcpPacket> DecodeDhcpPacket(std::span<const std::uint8_t> data);

// The first option with this code.
const DhcpOption* FindOption(const DhcpPacket& packet, std::uint8_t code);
// Option 60 begins with "PXEClient".
bool IsPXEClient(const DhcpPacket& packet);
bool HasMagicCookie(const DhcpPacket& packet);
// The value of option 53, 0 when absent.
std::uint8_t GetDhcpMessageType(const DhcpPacket& packet);
// Nothing without option 43; otherwise sub-option 71's type and layer.
std::optional<BootItemRequest> GetBootItemRequest(const DhcpPacket& packet);
// The 16-byte machine identifier of option 97 (or 61) whose type byte is 0.
std::optional<std::array<std::uint8_t, 16>> GetClientUuid(const DhcpPacket& packet);
// "%02X" per byte of chaddr, hlen bytes (at most 16).
std::wstring GetClientMac(const DhcpPacket& packet);

// Where a reply goes: the relay (giaddr, port 67) or the client (ciaddr, or
// the broadcast address, port 68). A boot-server request that came to port
// 4011 from `bootServerSourcePort` (not 0) is answered at that port: UEFI
// clients send it from 4011 and listen there.
struct ReplyDestination {
  std::uint32_t address = 0;
  std::uint16_t port = 0;
  bool operator==(const ReplyDestination&) const = default;
};
ReplyDestination ReplyDestinationOf(const DhcpPacket& request, std::uint16_t bootServerSourcePort = 0);

// The proxy offer (DHCPOFFER) or acknowledgement (DHCPACK): the proxy as
// server and the only boot server, the menu and its prompt. Menu texts are
// sent as 8-bit text; items that would not fit option 43 are left out.
std::vector<std::uint8_t> EncodeProxyReply(const DhcpPacket& request, std::uint32_t proxyAddress,
                                           std::uint8_t messageType, const BootMenu& menu,
                                           std::string_view prompt, std::uint8_t promptTimeout);

// The boot-server acknowledgement: the boot file (cut to 127 bytes) and
// sub-option 71 with the type and layer 0.
std::vector<std::uint8_t> EncodeBootServerAck(const DhcpPacket& request, std::uint32_t bootServerAddress,
                                              std::string_view bootFile, std::uint16_t type);

// Encodes a packet as it is (header, cookie when set, options, end option).
std::vector<std::uint8_t> EncodeDhcpPacket(const DhcpPacket& packet);
