#pragma once
// ICMP echo messages (RFC 792) as bytes: the request we send and what a
// received message says about it. Pure functions; the socket lives in
// icmp_echo.h.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tolmira::net {

// How an echo request ended.
enum class EchoStatus {
  success,                  // an echo reply came back
  destination_unreachable,  // ICMP type 3 about our request
  time_exceeded,            // ICMP type 11: the TTL ran out on the way
  parameter_problem,        // ICMP type 12
};

// The answer to one echo request.
struct EchoReply {
  EchoStatus status = EchoStatus::success;
  std::uint8_t code = 0;            // the ICMP code of an error message
  std::uint32_t source = 0;         // who answered, host order
  std::vector<std::uint8_t> data;   // the echoed payload (empty for an error)
};

inline constexpr std::size_t kIcmpHeaderSize = 8;

// The Internet checksum: the ones' complement of the ones' complement sum of
// the 16-bit words (an odd last byte padded with zero).
std::uint16_t internet_checksum(std::span<const std::uint8_t> bytes);

// An echo request (type 8) with its checksum.
std::vector<std::uint8_t> make_echo_request(std::uint16_t identifier, std::uint16_t sequence,
                                            std::span<const std::uint8_t> payload);

// The ICMP message inside an IPv4 packet as a raw socket receives it; empty
// when the packet is too short or not ICMP.
std::span<const std::uint8_t> icmp_part_of_ipv4(std::span<const std::uint8_t> packet);

// What one received ICMP message says about our request (identifier,
// sequence): an echo reply to it, or an error message that quotes it. None
// for anything else: another program's traffic, our own request seen on
// loopback, a damaged message. With match_identifier false the identifier is
// not compared (the system's ping sockets choose it themselves).
std::optional<EchoReply> match_echo_answer(std::span<const std::uint8_t> icmp, std::uint16_t identifier,
                                           std::uint16_t sequence, bool match_identifier);

}  // namespace tolmira::net
