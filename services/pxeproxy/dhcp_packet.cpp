/*
 * Reads and writes BOOTP/DHCP packets as byte vectors in network byte order, and builds the two
 * replies the proxy sends. DecodeDhcpPacket fills a DhcpPacket field by field and splits the
 * option area into code/length/value items. EncodeDhcpPacket writes them back, and it writes the
 * options only when magicCookie is set. The reply builders start from ReplyHeader, add the PXE
 * options, and pack the vendor sub-options into option 43, whose value may hold at most 255 bytes.
 */
#include "services/pxeproxy/dhcp_packet.h"

#include <algorithm>

#include "platform/text/text.h"

namespace {

// Checked right after the fixed header when decoding, and written there when encoding a packet
// whose magicCookie is set.
constexpr std::array<std::uint8_t, 4> kMagicCookie = {99, 130, 83, 99};
constexpr std::uint8_t kPadOption = 0;
constexpr std::uint8_t kEndOption = 255;
// A length byte can say no more than 255, so PutOption cuts longer values to this.
constexpr std::size_t kMaxOptionValue = 255;
constexpr std::string_view kPxeClient = "PXEClient";

// Option codes.
constexpr std::uint8_t kOptionMessageType = 53;
constexpr std::uint8_t kOptionServerId = 54;
constexpr std::uint8_t kOptionClassId = 60;
constexpr std::uint8_t kOptionClientId = 61;
constexpr std::uint8_t kOptionVendor = 43;
constexpr std::uint8_t kOptionMachineId = 97;

// PXE vendor sub-options.
constexpr std::uint8_t kPxeDiscoveryControl = 6;
constexpr std::uint8_t kPxeBootServers = 8;
constexpr std::uint8_t kPxeBootMenu = 9;
constexpr std::uint8_t kPxeMenuPrompt = 10;
constexpr std::uint8_t kPxeBootItem = 71;
// No broadcast, no multicast discovery, only the listed boot servers.
constexpr std::uint8_t kDiscoveryListedServersOnly = 7;

using Bytes = std::vector<std::uint8_t>;

std::uint16_t Read16(std::span<const std::uint8_t> data, std::size_t at) {
  // Big-endian, high byte first: the bytes 0x12 0x34 give 0x1234.
  return static_cast<std::uint16_t>(data[at] << 8 | data[at + 1]);
}

std::uint32_t Read32(std::span<const std::uint8_t> data, std::size_t at) {
  return static_cast<std::uint32_t>(data[at]) << 24 | static_cast<std::uint32_t>(data[at + 1]) << 16 |
         static_cast<std::uint32_t>(data[at + 2]) << 8 | data[at + 3];
}

void Put16(Bytes& out, std::uint16_t value) {
  // High byte first, the inverse of Read16.
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

void Put32(Bytes& out, std::uint32_t value) {
  Put16(out, static_cast<std::uint16_t>(value >> 16));
  Put16(out, static_cast<std::uint16_t>(value));
}

void PutBytes(Bytes& out, std::span<const std::uint8_t> bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

// Code, length and value of a (sub-)option; the value is at most 255 bytes.
void PutOption(Bytes& out, std::uint8_t code, std::span<const std::uint8_t> value) {
  // Longer values are cut rather than rejected, so the length byte never wraps: a 300-byte value
  // is written as its first 255 bytes.
  const std::size_t length = std::min(value.size(), kMaxOptionValue);
  out.push_back(code);
  out.push_back(static_cast<std::uint8_t>(length));
  out.insert(out.end(), value.begin(), value.begin() + static_cast<std::ptrdiff_t>(length));
}

Bytes AddressBytes(std::uint32_t address) {
  Bytes bytes;
  Put32(bytes, address);
  return bytes;
}

// The code/length/value items of an option area, up to the end code or the
// end of the data; pad bytes are skipped.
std::vector<DhcpOption> ReadOptions(std::span<const std::uint8_t> area) {
  std::vector<DhcpOption> options;
  std::size_t at = 0;
  while (at < area.size()) {
    const std::uint8_t code = area[at];
    // The end code stops the scan even when more bytes follow it.
    if (code == kEndOption) break;
    // A pad is a single byte with no length byte.
    if (code == kPadOption) {
      ++at;
      continue;
    }
    // A code with no length byte after it ends the scan, and the items already read are kept.
    if (at + 1 >= area.size()) break;
    const std::size_t length = area[at + 1];
    // An item whose value runs past the area is dropped along with everything after it: length 10
    // with only 5 bytes left ends the scan.
    if (at + 2 + length > area.size()) break;
    const auto value = area.subspan(at + 2, length);
    options.push_back({code, Bytes(value.begin(), value.end())});
    at += 2 + length;
  }
  return options;
}

// No bounds check is made here; it relies on the caller having checked that the data reaches at +
// N.
template <std::size_t N>
void CopyField(std::array<std::uint8_t, N>& field, std::span<const std::uint8_t> data, std::size_t at) {
  std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(at), N, field.begin());
}

// The option 97 of the replies, when the request identified the machine.
void PutMachineId(std::vector<DhcpOption>& options, const DhcpPacket& request) {
  // The value is a zero type byte followed by the 16 UUID bytes, the same form GetClientUuid
  // accepts.
  if (const auto uuid = GetClientUuid(request)) {
    Bytes value{0};
    PutBytes(value, *uuid);
    options.push_back({kOptionMachineId, value});
  }
}

Bytes PxeClientBytes() { return Bytes(kPxeClient.begin(), kPxeClient.end()); }

// Sub-options 8, 9 and 10 for the first `count` items of the menu.
Bytes MenuSubOptions(const BootMenu& menu, std::size_t count, std::uint32_t proxyAddress, std::string_view prompt,
                     std::uint8_t promptTimeout) {
  // servers gathers sub-option 8 entries (type, a count of one, the proxy's address), and items
  // gathers sub-option 9 entries (type, text length, text).
  Bytes servers;
  Bytes items;
  for (std::size_t i = 0; i < count; ++i) {
    const BootMenuItem& item = menu[i];
    // A local-boot item gets no boot-server entry, and when every counted item is local, no
    // sub-option 8 is written.
    if (item.serverType != kLocalBootType) {
      Put16(servers, item.serverType);
      servers.push_back(1);
      Put32(servers, proxyAddress);
    }
    // Cut to 255 bytes so the length byte fits; the size of the whole option 43 is bounded by the
    // caller.
    const std::string text = tolmira::text::narrow(item.menuText).substr(0, kMaxOptionValue);
    Put16(items, item.serverType);
    items.push_back(static_cast<std::uint8_t>(text.size()));
    items.insert(items.end(), text.begin(), text.end());
  }
  // Sub-option 10 is the timeout byte followed by the prompt text.
  Bytes promptValue{promptTimeout};
  promptValue.insert(promptValue.end(), prompt.begin(), prompt.end());

  Bytes out;
  // The order is sub-option 6, then 8 when any item needs a server, then 9 and 10, then the end
  // byte.
  PutOption(out, kPxeDiscoveryControl, Bytes{kDiscoveryListedServersOnly});
  if (!servers.empty()) PutOption(out, kPxeBootServers, servers);
  PutOption(out, kPxeBootMenu, items);
  PutOption(out, kPxeMenuPrompt, promptValue);
  out.push_back(kEndOption);
  return out;
}

// Copies only what ties the reply to the request: hardware type and length, xid, yiaddr and
// chaddr. Every other field keeps DhcpPacket's defaults.
DhcpPacket ReplyHeader(const DhcpPacket& request) {
  DhcpPacket reply;
  reply.op = kBootReply;
  reply.htype = request.htype;
  reply.hlen = request.hlen;
  reply.xid = request.xid;
  reply.yiaddr = request.yiaddr;
  reply.chaddr = request.chaddr;
  reply.magicCookie = true;
  return reply;
}

void SetFile(DhcpPacket& packet, std::string_view name) {
  // Zero-fills the field first and copies at most size minus one bytes, so the name always ends
  // with a zero byte.
  packet.file.fill(0);
  std::copy_n(name.begin(), std::min(name.size(), packet.file.size() - 1), packet.file.begin());
}

}  // namespace

std::optional<DhcpPacket> DecodeDhcpPacket(std::span<const std::uint8_t> data) {
  // Data too short for the fixed header is not a packet.
  if (data.size() < kBootpHeaderSize) return std::nullopt;
  DhcpPacket packet;
  packet.op = data[0];
  packet.htype = data[1];
  packet.hlen = data[2];
  packet.hops = data[3];
  packet.xid = Read32(data, 4);
  packet.secs = Read16(data, 8);
  packet.flags = Read16(data, 10);
  packet.ciaddr = Read32(data, 12);
  packet.yiaddr = Read32(data, 16);
  packet.siaddr = Read32(data, 20);
  packet.giaddr = Read32(data, 24);
  CopyField(packet.chaddr, data, 28);
  CopyField(packet.sname, data, 44);
  CopyField(packet.file, data, 108);
  // The cookie counts only when the data reaches the option offset and the four bytes after the
  // header match.
  packet.magicCookie = data.size() >= kDhcpOptionsOffset &&
                       std::equal(kMagicCookie.begin(), kMagicCookie.end(), data.begin() + kBootpHeaderSize);
  // Options are read whenever bytes follow the cookie's place, whether or not the cookie matched.
  if (data.size() > kDhcpOptionsOffset) packet.options = ReadOptions(data.subspan(kDhcpOptionsOffset));
  return packet;
}

std::vector<std::uint8_t> EncodeDhcpPacket(const DhcpPacket& packet) {
  Bytes out;
  out.reserve(kDhcpBufferSize);
  out.push_back(packet.op);
  out.push_back(packet.htype);
  out.push_back(packet.hlen);
  out.push_back(packet.hops);
  Put32(out, packet.xid);
  Put16(out, packet.secs);
  Put16(out, packet.flags);
  for (const std::uint32_t address : {packet.ciaddr, packet.yiaddr, packet.siaddr, packet.giaddr}) Put32(out, address);
  PutBytes(out, packet.chaddr);
  PutBytes(out, packet.sname);
  PutBytes(out, packet.file);
  // Without the cookie, only the fixed header is written and the options are dropped.
  if (!packet.magicCookie) return out;
  PutBytes(out, kMagicCookie);
  for (const DhcpOption& option : packet.options) PutOption(out, option.code, option.value);
  out.push_back(kEndOption);
  return out;
}

// Returns the first option with this code, so a repeated code is never seen past its first copy.
const DhcpOption* FindOption(const DhcpPacket& packet, std::uint8_t code) {
  const auto found = std::find_if(packet.options.begin(), packet.options.end(),
                                  [code](const DhcpOption& option) { return option.code == code; });
  return found == packet.options.end() ? nullptr : &*found;
}

// The class id need only start with the PXE client text; more bytes may follow it.
bool IsPXEClient(const DhcpPacket& packet) {
  const DhcpOption* option = FindOption(packet, kOptionClassId);
  return option != nullptr && option->value.size() >= kPxeClient.size() &&
         std::equal(kPxeClient.begin(), kPxeClient.end(), option->value.begin());
}

bool HasMagicCookie(const DhcpPacket& packet) { return packet.magicCookie; }

std::uint8_t GetDhcpMessageType(const DhcpPacket& packet) {
  const DhcpOption* option = FindOption(packet, kOptionMessageType);
  // Gives 0 when the option is missing or its value is empty.
  return option == nullptr || option->value.empty() ? 0 : option->value[0];
}

std::optional<BootItemRequest> GetBootItemRequest(const DhcpPacket& packet) {
  const DhcpOption* option = FindOption(packet, kOptionVendor);
  if (option == nullptr) return std::nullopt;
  BootItemRequest request;
  // Sub-options are parsed by the same reader as the main option area. The first item sub-option
  // with at least 4 bytes wins, and shorter ones are skipped.
  for (const DhcpOption& sub : ReadOptions(option->value)) {
    if (sub.code != kPxeBootItem || sub.value.size() < 4) continue;
    request.hasBootItem = true;
    request.type = Read16(sub.value, 0);
    request.layer = Read16(sub.value, 2);
    break;
  }
  // A packet with option 43 but no usable item still yields a request, only with hasBootItem not
  // set by this loop.
  return request;
}

std::optional<std::array<std::uint8_t, 16>> GetClientUuid(const DhcpPacket& packet) {
  const DhcpOption* option = FindOption(packet, kOptionMachineId);
  // Option 97 is preferred. Option 61 is tried only when 97 is absent, not when 97 is malformed.
  if (option == nullptr) option = FindOption(packet, kOptionClientId);
  // Needs a zero type byte and at least 16 bytes after it. A 17-byte value starting with 0 gives
  // its last 16 bytes; anything shorter, or with another first byte, gives nothing.
  if (option == nullptr || option->value.size() < 17 || option->value[0] != 0) return std::nullopt;
  std::array<std::uint8_t, 16> uuid{};
  std::copy_n(option->value.begin() + 1, uuid.size(), uuid.begin());
  return uuid;
}

std::wstring GetClientMac(const DhcpPacket& packet) {
  constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
  // Never reads past chaddr even if hlen claims more: hlen 6 gives 12 upper-case hex digits with
  // no separators.
  const std::size_t bytes = std::min<std::size_t>(packet.hlen, packet.chaddr.size());
  std::wstring mac(2 * bytes, L'0');
  for (std::size_t i = 0; i < bytes; ++i) {
    mac[2 * i] = kDigits[packet.chaddr[i] >> 4];
    mac[2 * i + 1] = kDigits[packet.chaddr[i] & 0x0F];
  }
  return mac;
}

ReplyDestination ReplyDestinationOf(const DhcpPacket& request, std::uint16_t bootServerSourcePort) {
  // A relayed request is answered at the relay, on the server port.
  if (request.giaddr != 0) return {request.giaddr, kDhcpServerPort};
  // A request seen from a boot-server source port is answered at that port, otherwise at the
  // client port. The address is ciaddr when set, and broadcast when not.
  const std::uint16_t port = bootServerSourcePort != 0 ? bootServerSourcePort : kDhcpClientPort;
  return {request.ciaddr != 0 ? request.ciaddr : kBroadcastAddress, port};
}

std::vector<std::uint8_t> EncodeProxyReply(const DhcpPacket& request, std::uint32_t proxyAddress,
                                           std::uint8_t messageType, const BootMenu& menu,
                                           std::string_view prompt, std::uint8_t promptTimeout) {
  DhcpPacket reply = ReplyHeader(request);
  reply.hops = request.hops;
  reply.secs = request.secs;
  reply.flags = request.flags;
  reply.siaddr = proxyAddress;
  reply.giaddr = request.giaddr;
  SetFile(reply, kProxyBootFile);

  // The items that fit one option 43, in menu order.
  const std::string_view shortPrompt = prompt.substr(0, kMaxPromptBytes);
  // Tries the whole menu first. While option 43 is over 255 bytes, it rebuilds with one item
  // fewer, so the kept items are always a prefix in menu order: four items making 270 bytes are
  // retried as three.
  Bytes vendor = MenuSubOptions(menu, menu.size(), proxyAddress, shortPrompt, promptTimeout);
  for (std::size_t count = menu.size(); vendor.size() > kMaxOptionValue && count > 0; --count) {
    vendor = MenuSubOptions(menu, count - 1, proxyAddress, shortPrompt, promptTimeout);
  }
  // Options go in the order 53, 54, 97 when the request carried a UUID, 60, then 43.
  reply.options.push_back({kOptionMessageType, {messageType}});
  reply.options.push_back({kOptionServerId, AddressBytes(proxyAddress)});
  PutMachineId(reply.options, request);
  reply.options.push_back({kOptionClassId, PxeClientBytes()});
  reply.options.push_back({kOptionVendor, vendor});
  return EncodeDhcpPacket(reply);
}

std::vector<std::uint8_t> EncodeBootServerAck(const DhcpPacket& request, std::uint32_t bootServerAddress,
                                              std::string_view bootFile, std::uint16_t type) {
  DhcpPacket reply = ReplyHeader(request);
  reply.siaddr = bootServerAddress;
  SetFile(reply, bootFile);

  Bytes bootItem;
  Put16(bootItem, type);
  Put16(bootItem, 0);  // layer 0, whatever layer was asked for
  Bytes vendor;
  PutOption(vendor, kPxeBootItem, bootItem);
  // Option 43 here holds only sub-option 71 and the end byte.
  vendor.push_back(kEndOption);

  // Sent as DHCPACK whatever the request's type. The server id is the boot server's address passed
  // in, which the caller chooses.
  reply.options.push_back({kOptionMessageType, {DHCPACK}});
  reply.options.push_back({kOptionServerId, AddressBytes(bootServerAddress)});
  PutMachineId(reply.options, request);
  reply.options.push_back({kOptionClassId, PxeClientBytes()});
  reply.options.push_back({kOptionVendor, vendor});
  return EncodeDhcpPacket(reply);
}
