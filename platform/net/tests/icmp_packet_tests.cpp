/*
 * Checks the ICMP building blocks against hand-made packets: the internet checksum, the layout of
 * an echo request, finding the ICMP part inside an IPv4 packet, and deciding which received
 * messages answer a given request. The helpers message, ipv4 and error_about assemble these
 * packets byte by byte. Each case therefore states exactly what arrives: a reply, a stray request,
 * a damaged copy, or an error that quotes the request's header.
 */
#include "platform/net/icmp/icmp_packet.h"

#include <gtest/gtest.h>

#include <vector>

namespace tolmira::net {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kId = 0x1234;
constexpr std::uint16_t kSeq = 7;

// An ICMP message of the type with the id and sequence and a valid checksum.
Bytes message(std::uint8_t type, std::uint8_t code, std::uint16_t id, std::uint16_t seq, const Bytes& body) {
  // Identifier and sequence go high byte first into bytes 4 to 7, and the checksum field starts at
  // zero so that the sum covers the message with an empty checksum before being written high byte
  // first.
  Bytes m = {type, code, 0, 0, static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id),
             static_cast<std::uint8_t>(seq >> 8), static_cast<std::uint8_t>(seq)};
  m.insert(m.end(), body.begin(), body.end());
  const std::uint16_t sum = internet_checksum(m);
  m[2] = static_cast<std::uint8_t>(sum >> 8);
  m[3] = static_cast<std::uint8_t>(sum);
  return m;
}

// A minimal IPv4 header (20 bytes) carrying `protocol`, then the payload.
Bytes ipv4(std::uint8_t protocol, const Bytes& payload) {
  // 0x45 is version 4 with a header of five 32-bit words (20 bytes), byte 8 is the time to live,
  // and byte 9 is the protocol.
  Bytes p = {0x45, 0, 0, 0, 0, 0, 0, 0, 64, protocol, 0, 0, 127, 0, 0, 1, 127, 0, 0, 1};
  p.insert(p.end(), payload.begin(), payload.end());
  return p;
}

// An error message of the type about the echo request (id, seq).
Bytes error_about(std::uint8_t type, std::uint8_t code, std::uint16_t id, std::uint16_t seq) {
  Bytes quoted = ipv4(1, message(8, 0, id, seq, {}));
  quoted.resize(28);  // IP header and the first 8 bytes, as routers quote it
  // The error message itself carries identifier and sequence zero, so a match can only come from
  // the quoted request.
  return message(type, code, 0, 0, quoted);
}

TEST(IcmpPacket, ChecksumOfTheWellKnownExample) {
  // The example of RFC 1071: the sum of these words is 0xDDF2.
  const Bytes words = {0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7};
  // The existing sum 0xDDF2, complemented, gives 0x220D.
  EXPECT_EQ(internet_checksum(words), 0x220D);
  // An odd byte counts as the high half of a last word.
  EXPECT_EQ(internet_checksum(Bytes{0x01}), 0xFEFF);
}

TEST(IcmpPacket, EchoRequestLayout) {
  const Bytes payload(32, 'E');
  const Bytes request = make_echo_request(kId, kSeq, payload);
  ASSERT_EQ(request.size(), kIcmpHeaderSize + 32);
  EXPECT_EQ(request[0], 8);
  EXPECT_EQ(request[1], 0);
  // Identifier 0x1234 and sequence 7 appear high byte first as 12 34 00 07.
  EXPECT_EQ((Bytes{request.begin() + 4, request.begin() + 8}), (Bytes{0x12, 0x34, 0x00, 0x07}));
  EXPECT_EQ(internet_checksum(request), 0);  // a valid checksum sums to zero
  EXPECT_EQ((Bytes{request.begin() + 8, request.end()}), payload);
}

TEST(IcmpPacket, IcmpPartOfIpv4Packets) {
  const Bytes icmp = message(0, 0, kId, kSeq, {1, 2});
  EXPECT_EQ(icmp_part_of_ipv4(ipv4(1, icmp)).size(), icmp.size());
  Bytes with_options = ipv4(1, icmp);
  // 0x46 means six words, 24 bytes, so four bytes of the ICMP message count as header and the part
  // returned is four bytes shorter.
  with_options[0] = 0x46;  // a header of 24 bytes
  EXPECT_EQ(icmp_part_of_ipv4(with_options).size(), icmp.size() - 4);
  EXPECT_TRUE(icmp_part_of_ipv4(ipv4(17, icmp)).empty());  // UDP
  // Nineteen bytes cannot hold even the minimal 20-byte header.
  EXPECT_TRUE(icmp_part_of_ipv4(Bytes(19, 0x45)).empty());
  Bytes long_header = ipv4(1, {});
  long_header[0] = 0x4F;  // claims 60 bytes
  // 0x4F claims 15 words, 60 bytes, more than the 20 present, so nothing is returned.
  EXPECT_TRUE(icmp_part_of_ipv4(long_header).empty());
  Bytes version6 = ipv4(1, icmp);
  // The high nibble 6 names version 6, which is refused.
  version6[0] = 0x65;
  EXPECT_TRUE(icmp_part_of_ipv4(version6).empty());
}

TEST(IcmpPacket, WhichMessagesAnswerOurRequest) {
  struct Case {
    const char* what;
    Bytes icmp;
    bool match_identifier;
    std::optional<EchoStatus> expected;
  };
  Bytes damaged = message(0, 0, kId, kSeq, {'E'});
  // Changing a body byte after the checksum was computed leaves a checksum that no longer fits.
  damaged.back() = 'F';
  // With match_identifier false, a reply whose identifier differs still counts when its sequence
  // matches.
  const Case cases[] = {
      {"our reply", message(0, 0, kId, kSeq, {'E', 'E'}), true, EchoStatus::success},
      {"another sequence", message(0, 0, kId, kSeq + 1, {}), true, std::nullopt},
      {"another identifier", message(0, 0, kId + 1, kSeq, {}), true, std::nullopt},
      {"identifier chosen by the system", message(0, 0, kId + 1, kSeq, {}), false, EchoStatus::success},
      {"our own request on loopback", message(8, 0, kId, kSeq, {}), true, std::nullopt},
      {"damaged checksum", damaged, true, std::nullopt},
      {"too short", Bytes{0, 0, 0}, true, std::nullopt},
      {"host unreachable", error_about(3, 1, kId, kSeq), true, EchoStatus::destination_unreachable},
      {"time exceeded", error_about(11, 0, kId, kSeq), true, EchoStatus::time_exceeded},
      {"parameter problem", error_about(12, 0, kId, kSeq), true, EchoStatus::parameter_problem},
      {"error about another request", error_about(3, 1, kId, kSeq + 1), true, std::nullopt},
      {"error quoting too little", message(3, 1, 0, 0, Bytes(20, 0)), true, std::nullopt},
      {"timestamp reply", message(14, 0, kId, kSeq, Bytes(12, 0)), true, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto answer = match_echo_answer(c.icmp, kId, kSeq, c.match_identifier);
    ASSERT_EQ(answer.has_value(), c.expected.has_value()) << c.what;
    if (answer) {
      EXPECT_EQ(answer->status, *c.expected) << c.what;
    }
  }
  const auto reply = match_echo_answer(message(0, 0, kId, kSeq, {'E', 'x'}), kId, kSeq, true);
  EXPECT_EQ(reply->data, (Bytes{'E', 'x'}));
  // The error's code byte is passed through into the answer.
  EXPECT_EQ(match_echo_answer(error_about(3, 13, kId, kSeq), kId, kSeq, true)->code, 13);
}

}  // namespace
}  // namespace tolmira::net
