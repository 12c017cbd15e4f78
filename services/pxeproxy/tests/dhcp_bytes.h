#pragma once
// Byte fixtures of the PXE proxy tests: BOOTP headers spelled out field by
// field, followed by option bytes written as they travel.
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace dhcp_test {

using Bytes = std::vector<std::uint8_t>;

struct Header {
  std::uint8_t op = 1, htype = 1, hlen = 6, hops = 0;
  std::uint32_t xid = 0x12345678;
  std::uint16_t secs = 4, flags = 0x8000;
  std::uint32_t ciaddr = 0, yiaddr = 0, siaddr = 0, giaddr = 0;
  Bytes chaddr = {0x00, 0x10, 0xA4, 0x12, 0xAB, 0xCD};
  std::string_view file = {};
};

inline void Append32(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The 236-byte BOOTP header, then the magic cookie.
inline Bytes HeaderBytes(const Header& h) {
  Bytes out{h.op, h.htype, h.hlen, h.hops};
  Append32(out, h.xid);
  out.push_back(static_cast<std::uint8_t>(h.secs >> 8));
  out.push_back(static_cast<std::uint8_t>(h.secs));
  out.push_back(static_cast<std::uint8_t>(h.flags >> 8));
  out.push_back(static_cast<std::uint8_t>(h.flags));
  for (const std::uint32_t address : {h.ciaddr, h.yiaddr, h.siaddr, h.giaddr}) Append32(out, address);
  Bytes chaddr = h.chaddr;
  chaddr.resize(16);
  out.insert(out.end(), chaddr.begin(), chaddr.end());
  out.resize(out.size() + 64);  // sname
  Bytes file(h.file.begin(), h.file.end());
  file.resize(128);
  out.insert(out.end(), file.begin(), file.end());
  out.insert(out.end(), {99, 130, 83, 99});
  return out;
}

inline Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Option 60 as PXE clients send it.
inline Bytes PxeClassOption() { return Concat({{60, 32}, Text("PXEClient:Arch:00000:UNDI:002001")}); }

// A DHCPDISCOVER of a PXE client.
inline Bytes Discover(const Header& header = {}) {
  return Concat({HeaderBytes(header), {53, 1, 1}, PxeClassOption(), {255}});
}

// A boot-server DHCPREQUEST for a boot item of a type and layer.
inline Bytes BootServerRequest(std::uint16_t type, std::uint16_t layer, const Header& header = {}) {
  const auto hi = [](std::uint16_t v) { return static_cast<std::uint8_t>(v >> 8); };
  const auto lo = [](std::uint16_t v) { return static_cast<std::uint8_t>(v); };
  return Concat({HeaderBytes(header), {53, 1, 3}, PxeClassOption(),
                 {43, 7, 71, 4, hi(type), lo(type), hi(layer), lo(layer), 255}, {255}});
}

}  // namespace dhcp_test
