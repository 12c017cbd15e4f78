// The PXE proxy's packet codec against byte fixtures.
#include <gtest/gtest.h>

#include "services/pxeproxy/dhcp_packet.h"
#include "services/pxeproxy/tests/dhcp_bytes.h"

namespace {

using namespace dhcp_test;

constexpr std::uint32_t kProxy = 0x0A000005;       // 10.0.0.5
constexpr std::uint32_t kBootServer = 0x0A000006;  // 10.0.0.6

// Records a failure when the bytes do not decode, yet returns a default packet so the test can go
// on checking fields.
DhcpPacket Decoded(const Bytes& bytes) {
  auto packet = DecodeDhcpPacket(bytes);
  EXPECT_TRUE(packet.has_value());
  return packet.value_or(DhcpPacket{});
}

// The 16 bytes that follow the type byte in the machine identifier options below.
Bytes Uuid() { return {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xF0, 0x01}; }

TEST(DhcpPacket, DecodesTheHeaderAndOptionsOfADiscover) {
  const DhcpPacket packet = Decoded(Discover({.ciaddr = 0x0A000102, .giaddr = 0x0A010101}));
  EXPECT_EQ(packet.op, kBootRequest);
  EXPECT_EQ(packet.xid, 0x12345678u);
  EXPECT_EQ(packet.secs, 4);
  EXPECT_EQ(packet.flags, 0x8000);
  EXPECT_EQ(packet.ciaddr, 0x0A000102u);
  EXPECT_EQ(packet.giaddr, 0x0A010101u);
  EXPECT_TRUE(HasMagicCookie(packet));
  EXPECT_TRUE(IsPXEClient(packet));
  EXPECT_EQ(GetDhcpMessageType(packet), DHCPDISCOVER);
  EXPECT_FALSE(GetBootItemRequest(packet).has_value());
  EXPECT_FALSE(GetClientUuid(packet).has_value());
  // The MAC is read from the first hlen bytes of chaddr and written as upper-case hex without
  // separators: 6 bytes give 12 characters.
  EXPECT_EQ(GetClientMac(packet), L"0010A412ABCD");
}

TEST(DhcpPacket, OptionReadersFollowTheOptionArea) {
  struct Case {
    const char* name;
    Bytes options;
    bool pxe;
    std::uint8_t type;
  };
  // Each case appends only option bytes after a header with the cookie. An expected type of 0
  // means no message type is read. In the overrunning case, 53 claims 9 bytes with 1 left, so the
  // list stops there, yet option 60 before it still counts.
  const Case cases[] = {
      {"pad bytes skipped", Concat({{0, 0, 53, 1, 3, 0}, PxeClassOption(), {255}}), true, 3},
      {"nothing read after the end option", Concat({{255, 53, 1, 3}, PxeClassOption()}), false, 0},
      {"option running past the data ends the list", Concat({PxeClassOption(), {53, 9, 3}}), true, 0},
      {"class not beginning with PXEClient", Concat({{53, 1, 1}, {60, 9}, Text("MSFT 5.0x")}), false, 1},
      {"no options at all", {}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DhcpPacket packet = Decoded(Concat({HeaderBytes({}), c.options}));
    EXPECT_EQ(IsPXEClient(packet), c.pxe);
    EXPECT_EQ(GetDhcpMessageType(packet), c.type);
  }
}

TEST(DhcpPacket, ShortOrCookielessDataIsRecognised) {
  Bytes bytes = Discover();
  // The header alone is 236 bytes. So 235 bytes fail to decode, 236 bytes decode without a cookie,
  // and zeroing byte 239, the cookie's last, makes a full packet cookieless.
  EXPECT_FALSE(DecodeDhcpPacket(Bytes(bytes.begin(), bytes.begin() + 235)).has_value());
  EXPECT_FALSE(Decoded(Bytes(bytes.begin(), bytes.begin() + 236)).magicCookie);
  bytes[239] = 0;
  EXPECT_FALSE(HasMagicCookie(Decoded(bytes)));
}

TEST(DhcpPacket, ReadsTheBootItemRequest) {
  // BootServerRequest writes type 42424 high byte first as 0xA5, 0xB8 in suboption 71 of option
  // 43, with layer 1 after it.
  const auto request = GetBootItemRequest(Decoded(BootServerRequest(42424, 1)));
  ASSERT_TRUE(request.has_value());
  EXPECT_TRUE(request->hasBootItem);
  EXPECT_EQ(request->type, 42424);
  EXPECT_EQ(request->layer, 1);

  // Option 43 here holds only suboption 6, so a request is still read, but with no boot item in
  // it.
  const auto without = GetBootItemRequest(Decoded(Concat({HeaderBytes({}), {53, 1, 3, 43, 3, 6, 1, 7, 255}})));
  ASSERT_TRUE(without.has_value());
  EXPECT_FALSE(without->hasBootItem);
}

TEST(DhcpPacket, ReadsTheMachineIdentifierOfType0Only) {
  // Option 97 with type byte 0 and 16 bytes gives the identifier. Option 61 in the same form also
  // counts, while type byte 1 or a length of 3 gives none.
  const DhcpPacket with97 = Decoded(Concat({HeaderBytes({}), {97, 17, 0}, Uuid(), {255}}));
  const auto uuid = GetClientUuid(with97);
  ASSERT_TRUE(uuid.has_value());
  EXPECT_EQ(Bytes(uuid->begin(), uuid->end()), Uuid());
  EXPECT_TRUE(GetClientUuid(Decoded(Concat({HeaderBytes({}), {61, 17, 0}, Uuid(), {255}}))).has_value());
  EXPECT_FALSE(GetClientUuid(Decoded(Concat({HeaderBytes({}), {97, 17, 1}, Uuid(), {255}}))).has_value());
  EXPECT_FALSE(GetClientUuid(Decoded(Concat({HeaderBytes({}), {97, 3, 0, 1, 2, 255}}))).has_value());
}

TEST(DhcpPacket, ReplyDestinations) {
  struct Case {
    std::uint32_t ciaddr, giaddr;
    std::uint16_t bootServerSourcePort;  // 0: the request came to port 67
    ReplyDestination expected;
  };
  // The cases fix the order. A relay address wins and is answered at 67; otherwise ciaddr at 68,
  // or broadcast at 68 when both are zero. A boot-server source port replaces 68, but never the
  // relay's 67.
  const Case cases[] = {
      {0, 0x0A010101, 0, {0x0A010101, 67}},
      {0x0A000102, 0x0A010101, 0, {0x0A010101, 67}},
      {0x0A000102, 0, 0, {0x0A000102, 68}},
      {0, 0, 0, {0xFFFFFFFF, 68}},
      // A boot-server request on 4011 is answered at the port it came from.
      {0x0A000102, 0, 4011, {0x0A000102, 4011}},
      {0x0A000102, 0, 68, {0x0A000102, 68}},
      {0, 0x0A010101, 4011, {0x0A010101, 67}},
  };
  for (const Case& c : cases) {
    const DhcpPacket request = Decoded(Discover({.ciaddr = c.ciaddr, .giaddr = c.giaddr}));
    EXPECT_EQ(ReplyDestinationOf(request, c.bootServerSourcePort), c.expected);
  }
}

TEST(DhcpPacket, ProxyOfferOfTheLocalBootMenu) {
  const DhcpPacket request = Decoded(Discover({.yiaddr = 0x0A000164, .giaddr = 0x0A010101}));
  // The expected header keeps the request's yiaddr, giaddr, secs and flags. It sets op 2, hops 0
  // and siaddr to the proxy, and names the boot file bstrap.0.
  const Bytes reply = EncodeProxyReply(request, kProxy, DHCPOFFER, BuildLocalBootMenu(), "F8 for boot menu", 0);

  Header header{.op = 2, .hops = 0, .yiaddr = 0x0A000164, .siaddr = kProxy, .giaddr = 0x0A010101, .file = "bstrap.0"};
  // Option 43's length of 61 is the sum of its parts: 3 for suboption 6, 9 for suboption 8, 29 for
  // the menu, 19 for the prompt and 1 for its own end byte. The final 255 then ends the option
  // list.
  const Bytes expected = Concat({HeaderBytes(header),
                                 {53, 1, 2},
                                 {54, 4, 10, 0, 0, 5},
                                 {60, 9},
                                 Text("PXEClient"),
                                 {43, 61},
                                 {6, 1, 7},
                                 {8, 7, 0xA5, 0xB8, 1, 10, 0, 0, 5},
                                 {9, 27, 0, 0, 10},
                                 Text("Local Boot"),
                                 {0xA5, 0xB8, 11},
                                 Text("Placeholder"),
                                 {10, 17, 0},
                                 Text("F8 for boot menu"),
                                 {255, 255}});
  EXPECT_EQ(reply, expected);
}

TEST(DhcpPacket, ProxyAcknowledgementEchoesTheMachineIdentifier) {
  const DhcpPacket request =
      Decoded(Concat({HeaderBytes({}), {53, 1, 1}, PxeClassOption(), {97, 17, 0}, Uuid(), {255}}));
  // Options 53 and 54 come first, so the echoed identifier, type byte 0 plus the 16 bytes, is
  // expected at index 2, ahead of the class option.
  const DhcpPacket reply = Decoded(EncodeProxyReply(request, kProxy, DHCPACK, BuildLocalBootMenu(), "go", 5));
  EXPECT_EQ(GetDhcpMessageType(reply), DHCPACK);
  ASSERT_GE(reply.options.size(), 3u);
  EXPECT_EQ(reply.options[2], (DhcpOption{97, Concat({{0}, Uuid()})}));
  EXPECT_EQ(reply.options[3].code, 60);
}

TEST(DhcpPacket, ProxyReplyLeavesOutMenuItemsThatDoNotFit) {
  BootMenu menu;
  // Ten items with 60-character names far exceed the 255 bytes one option can hold. The encoder
  // has to drop items yet still close the vendor option with 255.
  for (std::uint16_t type = 1; type <= 10; ++type) menu.push_back({type, std::wstring(60, L'm'), L"f"});
  const DhcpPacket reply = Decoded(EncodeProxyReply(Decoded(Discover()), kProxy, DHCPOFFER, menu, "prompt", 5));
  const DhcpOption* vendor = FindOption(reply, 43);
  ASSERT_NE(vendor, nullptr);
  EXPECT_LE(vendor->value.size(), 255u);
  EXPECT_EQ(vendor->value.back(), 255);
}

TEST(DhcpPacket, BootServerAcknowledgementNamesLayer0) {
  // Hops, ciaddr and giaddr are set in the request so that the expected reply, where they are zero
  // along with secs and flags, shows the encoder clears them.
  const DhcpPacket request = Decoded(BootServerRequest(42424, 1, {.hops = 2, .ciaddr = 0x0A000102, .giaddr = 7}));
  const Bytes reply = EncodeBootServerAck(request, kBootServer, "tolmira.1", 42424);

  Header header{.op = 2, .hops = 0, .secs = 0, .flags = 0, .siaddr = kBootServer, .file = "tolmira.1"};
  const Bytes expected = Concat({HeaderBytes(header),
                                 {53, 1, 5},
                                 {54, 4, 10, 0, 0, 6},
                                 {60, 9},
                                 Text("PXEClient"),
                                 {43, 7, 71, 4, 0xA5, 0xB8, 0, 0, 255},
                                 {255}});
  // The reply names layer 0 although layer 1 was asked, as the two zero bytes after 0xA5, 0xB8
  // show.
  EXPECT_EQ(reply, expected);
}

TEST(DhcpPacket, EncodeRoundTripsADecodedRequest) {
  // Encoding a decoded packet must give back the exact input bytes, cookie and end option
  // included.
  const Bytes bytes = BootServerRequest(7, 3);
  EXPECT_EQ(EncodeDhcpPacket(Decoded(bytes)), bytes);
}

}  // namespace
