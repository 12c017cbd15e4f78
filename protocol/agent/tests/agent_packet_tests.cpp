/*
 * Checks the agent packet codec against byte fixtures: a version-3 request, a handshake reply that
 * must re-encode byte for byte, and the version-2 layout, which moves the payload to +16 and
 * carries none of the version, vendor, MAC or OS fields. It also covers the exact-size rule for
 * decoding, overlaying a short reply on a known record, packing and reading payload texts, and the
 * text forms of MACs and OS kinds.
 */
#include "protocol/agent/agent_packet.h"

#include <gtest/gtest.h>

#include <map>

#include "protocol/agent/agent_codes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The bytes of a packet given as {offset: bytes} over zeroes.
Bytes Fixture(std::size_t size, const std::map<std::size_t, Bytes>& parts) {
  // Bytes that no part names stay zero, so a fixture lists only its non-zero fields; where parts
  // overlap, the part at the higher offset is copied last and wins.
  Bytes bytes(size, 0);
  for (const auto& [offset, part] : parts) std::copy(part.begin(), part.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
  return bytes;
}

// The command encodes as 28 0A (2600); argument -2 shows two's complement (FE FF FF FF),
// 0x01020304 shows the byte order, the version marker lands as 00 00 00 03, and the texts "ab" and
// "c" follow each other at +64, each with its NUL.
TEST(AgentPacket, Version3RequestBytes) {
  AGENT_PACKET packet;
  packet.command = AGENT_HANDSHAKE_EXECUTE;
  packet.argument = -2;
  packet.count = 0x01020304;
  packet.version = kAgentProtocolVersion3;
  ASSERT_TRUE(SetPayloadTexts(packet, {"ab", "c"}));

  EXPECT_EQ(EncodeAgentPacket(packet, AgentLayout::version3),
            Fixture(576, {{0, {0x28, 0x0A, 0, 0}},
                          {4, {0xFE, 0xFF, 0xFF, 0xFF}},
                          {8, {0x04, 0x03, 0x02, 0x01}},
                          {16, {0, 0, 0, 0x03}},
                          {64, {'a', 'b', 0, 'c', 0}}}));
}

// Every header field is set to a distinct value, including OS kind 11 at +32, so the exact
// re-encoding at the end proves no field is dropped or moved.
TEST(AgentPacket, Version3HandshakeReplyFields) {
  const Bytes reply = Fixture(576, {{0, {0x28, 0x0A, 0, 0}},
                                    {12, {0, 0, 0, 0}},
                                    {16, {0, 0, 0, 0x03}},
                                    {20, {0x07, 0, 0, 0}},
                                    {24, {0x00, 0x10, 0xA4, 0x12, 0xAB, 0xCD}},
                                    {32, {11, 0, 0, 0}},
                                    {64, {'x', 0}}});
  const auto packet = DecodeAgentPacket(reply, AgentLayout::version3);
  ASSERT_TRUE(packet.has_value());
  EXPECT_EQ(packet->command, 2600);
  EXPECT_EQ(packet->status, 0);
  EXPECT_EQ(packet->version, 0x03000000u);
  EXPECT_EQ(packet->vendor_id, 7);
  EXPECT_EQ(AgentMacText(packet->mac), "0010A412ABCD");
  EXPECT_EQ(packet->os_kind, AGENT_OS_LX);
  EXPECT_EQ(PayloadText(*packet), "x");
  EXPECT_EQ(EncodeAgentPacket(*packet, AgentLayout::version3), reply);
}

// 3600 (0x0E10) and status 5300 (0x14B4) stay at +0 and +12, the payload moves to +16, and the 528
// bytes hold no version, vendor id, MAC or OS kind, which decode as zero.
TEST(AgentPacket, Version2LayoutMovesThePayloadAndDropsTheRest) {
  AGENT_PACKET packet;
  packet.command = AGENT_ENVIRONMENT_VARIABLE;
  packet.status = 5300;
  packet.version = kAgentProtocolVersion3;
  packet.vendor_id = 9;
  packet.mac = {1, 2, 3, 4, 5, 6};
  packet.os_kind = AGENT_OS_NT;
  ASSERT_TRUE(SetPayloadTexts(packet, {"OS"}));

  const Bytes bytes = EncodeAgentPacket(packet, AgentLayout::version2);
  EXPECT_EQ(bytes, Fixture(528, {{0, {0x10, 0x0E, 0, 0}}, {12, {0xB4, 0x14, 0, 0}}, {16, {'O', 'S', 0}}}));

  const auto back = DecodeAgentPacket(bytes, AgentLayout::version2);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->status, 5300);
  EXPECT_EQ(back->payload, packet.payload);
  EXPECT_EQ(back->version, 0u);
  EXPECT_EQ(back->vendor_id, 0);
}

TEST(AgentPacket, DecodingNeedsExactlyOnePacket) {
  // Sizes below 560 are tried as version 2 (528 bytes) and larger ones as version 3 (576), so each
  // size is empty, far off, or one byte off its layout.
  for (std::size_t size : {0u, 16u, 527u, 529u, 575u, 577u}) {
    const Bytes bytes(size, 0);
    EXPECT_FALSE(DecodeAgentPacket(bytes, size < 560 ? AgentLayout::version2 : AgentLayout::version3)) << size;
  }
  // A 528-byte buffer is a whole version-2 packet but not a version-3 one.
  EXPECT_TRUE(DecodeAgentPacket(Bytes(528, 0), AgentLayout::version2));
  EXPECT_FALSE(DecodeAgentPacket(Bytes(528, 0), AgentLayout::version3));
}

TEST(AgentPacket, ShortReplyKeepsTheBytesThatDidNotArrive) {
  // 18 bytes: command to status, and half of the version field.
  const Bytes reply = Fixture(18, {{0, {0x28, 0x0A, 0, 0}}, {16, {0x00, 0x00}}});
  // Over a record of 0xFF the 18 bytes replace command to status and the two low bytes of version,
  // giving 0xFFFF0000, while vendor id stays -1 and the payload's last byte stays 0xFF.
  const AGENT_PACKET packet = OverlayAgentPacket(FilledAgentPacket(0xFF), reply, AgentLayout::version3);
  EXPECT_EQ(packet.command, 2600);
  EXPECT_EQ(packet.status, 0);
  EXPECT_EQ(packet.version, 0xFFFF0000u);
  EXPECT_EQ(packet.vendor_id, -1);
  EXPECT_EQ(packet.payload[511], 0xFF);

  // A version-2 reply replaces only what its layout carries.
  AGENT_PACKET known;
  known.vendor_id = 42;
  // vendor id 42 survives because the version-2 layout has no vendor field to overwrite it.
  const AGENT_PACKET v2 = OverlayAgentPacket(known, Fixture(528, {{0, {0x10, 0x0E}}, {16, {'N', 'T', 0}}}),
                                             AgentLayout::version2);
  EXPECT_EQ(v2.command, 3600);
  EXPECT_EQ(v2.vendor_id, 42);
  EXPECT_EQ(PayloadText(v2), "NT");
}

TEST(AgentPacket, PayloadTexts) {
  AGENT_PACKET packet;
  // The 'z' filler checks that packing leaves nothing behind: text 3 reads empty and byte 511 is
  // zero.
  packet.payload.fill('z');
  ASSERT_TRUE(SetPayloadTexts(packet, {"Version", "", "c:\\machine.ver"}));
  EXPECT_EQ(PayloadText(packet, 0), "Version");
  EXPECT_EQ(PayloadText(packet, 1), "");
  EXPECT_EQ(PayloadText(packet, 2), "c:\\machine.ver");
  EXPECT_EQ(PayloadText(packet, 3), "");
  EXPECT_EQ(PayloadText(packet, 600), "");
  EXPECT_EQ(packet.payload[511], 0);

  // 511 characters and their NUL fill the 512-byte payload exactly; a second, empty text would
  // need a 513th byte, so that set is refused.
  const std::string fits(511, 'a');
  EXPECT_TRUE(SetPayloadTexts(packet, {fits}));
  EXPECT_FALSE(SetPayloadTexts(packet, {fits, ""}));
  EXPECT_EQ(PayloadText(packet), fits);

  // With no NUL anywhere, the text runs to the payload's end, its full size.
  packet.payload.fill('q');  // no terminator anywhere
  EXPECT_EQ(PayloadText(packet).size(), kAgentPayloadSize);
}

TEST(AgentPacket, MacText) {
  EXPECT_EQ(AgentMacText({0x00, 0x10, 0xA4, 0x12, 0xAB, 0xCD}), "0010A412ABCD");
  // Parsing accepts either letter case; printing gives upper case.
  EXPECT_EQ(ParseAgentMac("0010a412abCD"), (AgentMac{0x00, 0x10, 0xA4, 0x12, 0xAB, 0xCD}));
  // 11 and 13 digits, a non-hexadecimal digit and separators are all refused.
  for (const char* bad : {"", "0010A412ABC", "0010A412ABCDE", "0010A412ABCG", "00-10-A4-12-AB"}) {
    EXPECT_FALSE(ParseAgentMac(bad)) << bad;
  }
}

TEST(AgentOsKind, WordsAndKinds) {
  const std::pair<std::int32_t, const char*> words[] = {
      {1, "NT"}, {2, "95"}, {3, "CE"}, {4, "NW"}, {5, "2K"}, {6, "XP"}, {11, "LX"},
      {12, "HP"}, {13, "BD"}, {14, "AT"}, {15, "SN"}, {-1, "??"}, {0, "??"}, {7, "??"}};
  for (const auto& [kind, word] : words) {
    EXPECT_EQ(AgentOsKindText(kind), word) << kind;
    if (kind > 0 && std::string_view(word) != "??") {
      EXPECT_EQ(AgentOsKindFromText(word), kind);
    }
  }
  // Word lookup ignores case but needs the whole word: "xp" is found, "NTX" is not.
  EXPECT_EQ(AgentOsKindFromText("xp"), AGENT_OS_XP);
  EXPECT_FALSE(AgentOsKindFromText("??"));
  EXPECT_FALSE(AgentOsKindFromText("NTX"));
  EXPECT_TRUE(IsWindowsOsKind(AGENT_OS_XP));
  EXPECT_FALSE(IsWindowsOsKind(AGENT_OS_CE));
  EXPECT_TRUE(IsUnixOsKind(AGENT_OS_SN));
  EXPECT_FALSE(IsUnixOsKind(AGENT_OS_NW));
}

}  // namespace
