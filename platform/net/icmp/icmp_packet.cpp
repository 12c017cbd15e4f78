/*
 * Builds ICMP echo requests and reads what a received ICMP message says about one of them.
 * make_echo_request lays out the 8-byte header (type, code, checksum, identifier, sequence)
 * followed by the payload. match_echo_answer first checks the checksum. It then accepts an echo
 * reply carrying our numbers, or an error message whose quoted datagram, unwrapped through
 * icmp_part_of_ipv4, is our request. No function keeps state.
 */
#include "platform/net/icmp/icmp_packet.h"

namespace tolmira::net {

namespace {

constexpr std::uint8_t kEchoReplyType = 0;
constexpr std::uint8_t kDestinationUnreachableType = 3;
constexpr std::uint8_t kEchoRequestType = 8;
constexpr std::uint8_t kTimeExceededType = 11;
constexpr std::uint8_t kParameterProblemType = 12;
constexpr std::uint8_t kIcmpProtocol = 1;
constexpr std::size_t kMinIpv4HeaderSize = 20;

// Big-endian read; callers make sure that at + 1 lies inside the span.
std::uint16_t read16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

void write16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<std::uint8_t>(value >> 8);
  bytes[at + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

bool is_our_request(std::span<const std::uint8_t> icmp, std::uint16_t identifier, std::uint16_t sequence,
                    bool match_identifier) {
  // The identifier sits in bytes 4-5 and the sequence in bytes 6-7.
  return icmp.size() >= kIcmpHeaderSize && read16(icmp, 6) == sequence &&
         (!match_identifier || read16(icmp, 4) == identifier);
}

std::optional<EchoStatus> error_status(std::uint8_t type) {
  switch (type) {
    case kDestinationUnreachableType:
      return EchoStatus::destination_unreachable;
    case kTimeExceededType:
      return EchoStatus::time_exceeded;
    case kParameterProblemType:
      return EchoStatus::parameter_problem;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::uint16_t internet_checksum(std::span<const std::uint8_t> bytes) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    const std::uint32_t high = bytes[i];
    // An odd last byte becomes the high half of a word. For bytes {0x01, 0x02, 0x03} the sum is
    // 0x0102 + 0x0300 = 0x0402, and the result is 0xFBFD.
    const std::uint32_t low = i + 1 < bytes.size() ? bytes[i + 1] : 0;
    sum += (high << 8) | low;
  }
  while ((sum >> 16) != 0) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint16_t>(~sum & 0xFFFF);
}

std::vector<std::uint8_t> make_echo_request(std::uint16_t identifier, std::uint16_t sequence,
                                            std::span<const std::uint8_t> payload) {
  // The checksum field (bytes 2-3) stays zero until the sum over the finished message is written
  // into it.
  std::vector<std::uint8_t> message(kIcmpHeaderSize, 0);
  message[0] = kEchoRequestType;
  write16(message, 4, identifier);
  write16(message, 6, sequence);
  message.insert(message.end(), payload.begin(), payload.end());
  write16(message, 2, internet_checksum(message));
  return message;
}

std::span<const std::uint8_t> icmp_part_of_ipv4(std::span<const std::uint8_t> packet) {
  // The version sits in the top nibble of byte 0, and byte 9 holds the protocol number.
  if (packet.size() < kMinIpv4HeaderSize || (packet[0] >> 4) != 4 || packet[9] != kIcmpProtocol) return {};
  // The header length is counted in 32-bit words: 0x45 gives 5 * 4 = 20 bytes, and options make it
  // longer.
  const std::size_t header = static_cast<std::size_t>(packet[0] & 0x0F) * 4;
  if (header < kMinIpv4HeaderSize || header > packet.size()) return {};
  return packet.subspan(header);
}

std::optional<EchoReply> match_echo_answer(std::span<const std::uint8_t> icmp, std::uint16_t identifier,
                                           std::uint16_t sequence, bool match_identifier) {
  // Summing an intact message together with its stored checksum gives zero, so any other result
  // means the message is damaged.
  if (icmp.size() < kIcmpHeaderSize || internet_checksum(icmp) != 0) return std::nullopt;
  if (icmp[0] == kEchoReplyType) {
    if (!is_our_request(icmp, identifier, sequence, match_identifier)) return std::nullopt;
    EchoReply reply;
    // The echoed payload is everything after the 8-byte header.
    reply.data.assign(icmp.begin() + kIcmpHeaderSize, icmp.end());
    return reply;
  }
  const auto status = error_status(icmp[0]);
  if (!status) return std::nullopt;
  // An error message quotes the IP header and the first 8 bytes of the
  // datagram that caused it: ours when it is an echo request with our numbers.
  const auto quoted = icmp_part_of_ipv4(icmp.subspan(kIcmpHeaderSize));
  if (quoted.size() < kIcmpHeaderSize || quoted[0] != kEchoRequestType ||
      !is_our_request(quoted, identifier, sequence, match_identifier)) {
    return std::nullopt;
  }
  // An error carries its ICMP code from byte 1. The caller fills in the source.
  return EchoReply{*status, icmp[1], 0, {}};
}

}  // namespace tolmira::net
