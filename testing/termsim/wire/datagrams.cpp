/*
 * Turns MAC text into bytes and back, recognises the discovery probe and builds its reply, and
 * builds and checks Wake-on-LAN magic packets. magic_packet_target rebuilds a packet from the MAC
 * it reads and compares, so it accepts only an exact 16-fold repeat.
 */
#include "testing/termsim/wire/datagrams.h"

#include <cstdio>

#include "testing/termsim/text_util.h"

namespace tolmira::termsim {

std::optional<Mac> parse_mac(std::string_view text) {
  std::string digits;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A ':' or '-' counts as a separator only at positions 2, 5, 8 and so on of a 17-character
    // text. Anywhere else it is kept as a digit, so "001122:334455" (13 characters) is rejected by
    // the size check below.
    const bool separator = (text[i] == ':' || text[i] == '-') && i % 3 == 2 && text.size() == 17;
    if (!separator) digits += text[i];
  }
  if (digits.size() != 12) return std::nullopt;
  Mac mac{};
  for (std::size_t i = 0; i < mac.size(); ++i) {
    const int high = hex_digit(digits[2 * i]);
    const int low = hex_digit(digits[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    mac[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return mac;
}

std::string mac_text(const Mac& mac) {
  char text[13];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
  return text;
}

bool is_discovery_probe(std::string_view datagram) { return datagram.substr(0, kProbeMagic.size()) == kProbeMagic; }

std::string discovery_reply(const Mac& mac) {
  std::string reply(kProbeMagic);
  reply += std::string("\x01\x02\x00\x00", 4);
  reply.append(mac.begin(), mac.end());
  return reply;
}

std::string magic_packet(const Mac& mac) {
  std::string packet(6, '\xFF');
  for (int i = 0; i < 16; ++i) packet.append(mac.begin(), mac.end());
  return packet;
}

std::optional<Mac> magic_packet_target(std::string_view datagram) {
  if (datagram.size() != kMagicPacketSize || datagram.substr(0, 6) != std::string(6, '\xFF')) return std::nullopt;
  Mac mac{};
  for (std::size_t i = 0; i < mac.size(); ++i) mac[i] = static_cast<std::uint8_t>(datagram[6 + i]);
  // Checks all 16 copies at once against a packet rebuilt from the first copy.
  if (datagram.substr(6) != magic_packet(mac).substr(6)) return std::nullopt;
  return mac;
}

}  // namespace tolmira::termsim
