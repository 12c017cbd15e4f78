// The discovery datagrams against byte fixtures, and the fuzz entry over a
// corpus built from them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/agent/discovery_datagram.h"
#include "testing/fuzz_corpus.h"

// The fuzz entry linked into this test, run here over a built corpus so every build exercises it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Bytes = std::vector<std::uint8_t>;

// Least significant byte first, as the datagrams carry integers: Le32(850) is {0x52, 0x03, 0, 0}.
Bytes Le32(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }
Bytes Zeros(std::size_t count) { return Bytes(count, 0); }

// Given in host order, it must appear as the bytes 10, 9, 0, 2 at +4 (network order), unlike the
// little-endian command.
constexpr std::uint32_t kServer = 0x0A090002;  // 10.9.0.2
const Bytes kServerBytes{10, 9, 0, 2};

TEST(DiscoveryRequest, BothFormsMatchTheirLayouts) {
  const auto requests = DiscoveryRequests(DiscoverySearch::byMac, kServer, "0010A412ABCD");
  // The version-2 MAC request is 4 + 4 + 8 + 12 + 1 = 29 bytes; the version-3 form adds the marker
  // and 44 zeros so the text starts at +64.
  EXPECT_EQ(EncodeDiscoveryRequest(requests[0]),
            Concat({Le32(850), kServerBytes, Zeros(8), Text("0010A412ABCD"), Zeros(1)}));
  EXPECT_EQ(EncodeDiscoveryRequest(requests[1]),
            Concat({Le32(875), kServerBytes, Zeros(8), Le32(0x03000000), Zeros(44), Text("0010A412ABCD"), Zeros(1)}));

  const auto general = DiscoveryRequests(DiscoverySearch::all, kServer, "");
  // With an empty text only the NUL follows the header: 16 + 1 = 17 and 64 + 1 = 65 bytes.
  EXPECT_EQ(EncodeDiscoveryRequest(general[0]).size(), 17u);
  EXPECT_EQ(EncodeDiscoveryRequest(general[1]).size(), 65u);
  EXPECT_EQ(general[0].command, 500);
  EXPECT_EQ(general[1].command, 550);
  const auto byName = DiscoveryRequests(DiscoverySearch::byName, kServer, "TERM7");
  EXPECT_EQ(byName[0].command, 800);
  EXPECT_EQ(byName[1].command, 825);

  EXPECT_EQ(DecodeDiscoveryRequest(EncodeDiscoveryRequest(requests[1])), requests[1]);
}

TEST(DiscoveryRequest, TextIsCutToItsLimit) {
  // 700 characters are cut to 511, so the version-3 request is 64 + 511 + NUL = 576 bytes.
  const auto requests = DiscoveryRequests(DiscoverySearch::byName, kServer, std::string(700, 'n'));
  EXPECT_EQ(requests[0].text.size(), kDiscoveryTextMax);
  EXPECT_EQ(EncodeDiscoveryRequest(requests[1]).size(), 64 + kDiscoveryTextMax + 1);
}

struct ReplyCase {
  const char* what;
  Bytes datagram;
  std::optional<DISCOVERY_REPLY> expected;
};

TEST(DiscoveryReply, DecodesEachKind) {
  using Kind = DISCOVERY_REPLY::Kind;
  // 4 + 12 + 4 + 4 + 6 + 34 = 64 bytes, with vendor id 17 at +20 and the MAC at +24, so a name
  // appended to it sits at +64.
  const Bytes v3Header = Concat({Le32(650), Zeros(12), Le32(0x03000000), Le32(17), Bytes{0x00, 0x10, 0xA4, 0x12, 0xAB, 0xCD},
                                 Zeros(34)});
  // The version-2 MAC keeps its received case while a version-3 MAC prints upper case; a version-3
  // name may end with the datagram, a version-2 text may not; 40 bytes cut into the version-3
  // header; a found reply needs only its 4-byte command, and 2 bytes are not enough for any kind.
  const ReplyCase cases[] = {
      {"version 2", Concat({Le32(600), Zeros(12), Text("TERM7"), Zeros(1), Text("0010a412abcd"), Zeros(1)}),
       DISCOVERY_REPLY{Kind::target, 600, "0010a412abcd", "TERM7", -1}},
      {"version 2, empty name", Concat({Le32(600), Zeros(12), Zeros(1), Text("0010A412ABCD"), Zeros(1)}),
       DISCOVERY_REPLY{Kind::target, 600, "0010A412ABCD", "", -1}},
      {"version 2, 11-digit MAC", Concat({Le32(600), Zeros(12), Text("TERM7"), Zeros(1), Text("0010A412ABC"), Zeros(1)}),
       std::nullopt},
      {"version 2, MAC without NUL", Concat({Le32(600), Zeros(12), Text("TERM7"), Zeros(1), Text("0010A412ABCD")}),
       std::nullopt},
      {"version 3", Concat({v3Header, Text("TERM8"), Zeros(1)}),
       DISCOVERY_REPLY{Kind::target, 650, "0010A412ABCD", "TERM8", 17}},
      {"version 3, name up to the end", Concat({v3Header, Text("TERM8")}),
       DISCOVERY_REPLY{Kind::target, 650, "0010A412ABCD", "TERM8", 17}},
      {"version 3, too short", Bytes(v3Header.begin(), v3Header.begin() + 40), std::nullopt},
      {"found by name", Concat({Le32(825), Zeros(60)}), DISCOVERY_REPLY{Kind::found, 825, "", "", -1}},
      {"found by MAC", Le32(850), DISCOVERY_REPLY{Kind::found, 850, "", "", -1}},
      {"other command", Concat({Le32(500), Zeros(13)}), DISCOVERY_REPLY{Kind::ignored, 500, "", "", -1}},
      {"shorter than a command", Bytes{0x58, 0x02}, std::nullopt},
  };
  for (const ReplyCase& c : cases) {
    EXPECT_EQ(DecodeDiscoveryReply(c.datagram), c.expected) << c.what;
  }
}

TEST(DiscoveryReply, EncodedRepliesDecodeToThemselves) {
  const DISCOVERY_REPLY replies[] = {
      {DISCOVERY_REPLY::Kind::target, 600, "0010A412ABCD", "TERM7", -1},
      {DISCOVERY_REPLY::Kind::target, 650, "0010A412ABCD", "TERM8", 4},
      {DISCOVERY_REPLY::Kind::found, 875, "", "", -1},
  };
  // Target replies of both forms and a found reply must each decode back to the record they were
  // built from.
  for (const DISCOVERY_REPLY& reply : replies) EXPECT_EQ(DecodeDiscoveryReply(EncodeDiscoveryReply(reply)), reply);
}

TEST(WakeOnLan, MagicPacketRepeatsTheMacSixteenTimes) {
  // Lower-case digits are accepted; 6 bytes of 0xFF plus 16 × 6 MAC bytes make 102 bytes.
  const auto packet = WakeOnLanPacket("0010a412abcd");
  ASSERT_TRUE(packet);
  Bytes expected(6, 0xFF);
  for (int i = 0; i < 16; ++i) expected.insert(expected.end(), {0x00, 0x10, 0xA4, 0x12, 0xAB, 0xCD});
  EXPECT_EQ(*packet, expected);
  EXPECT_FALSE(WakeOnLanPacket("0010A412ABC"));
  EXPECT_FALSE(WakeOnLanPacket("0010A412ABCDE"));
  EXPECT_FALSE(WakeOnLanPacket("0010A412ABCG"));
}

// Overwrites everything from +16 with 'A', so version-2 texts lose their NUL and the version-3
// marker at +16 is replaced, driving the decoders down their unterminated and malformed paths.
void FillText(Bytes& input, std::mt19937&) {
  for (std::size_t i = 16; i < input.size(); ++i) input[i] = 'A';
}

TEST(DiscoveryDatagramFuzzCorpus, DecodersHoldTheirPropertiesOnEveryInput) {
  // The seeds are both forms of each of the three searches, the two target replies, and a bare MAC
  // text for the Wake-on-LAN path.
  std::vector<Bytes> seeds;
  for (const auto search : {DiscoverySearch::all, DiscoverySearch::byName, DiscoverySearch::byMac}) {
    for (const auto& request : DiscoveryRequests(search, kServer, "0010A412ABCD")) {
      seeds.push_back(EncodeDiscoveryRequest(request));
    }
  }
  seeds.push_back(EncodeDiscoveryReply({DISCOVERY_REPLY::Kind::target, 600, "0010A412ABCD", "TERM7", -1}));
  seeds.push_back(EncodeDiscoveryReply({DISCOVERY_REPLY::Kind::target, 650, "0010A412ABCD", "TERM8", 4}));
  seeds.push_back(Text("0010A412ABCD"));
  // The random sizes sit around the limits: 3 and 4 around a command, 17 the shortest version-2
  // request, 29 and 30 around the MAC request, 63 to 65 around the version-3 text offset, and 575
  // to 577 around the reply maximum.
  const std::vector<Bytes> corpus = tolmira::testing::build_fuzz_corpus({
      .seeds = seeds,
      .random_sizes = {0, 3, 4, 16, 17, 29, 30, 63, 64, 65, 575, 576, 577, 1000},
      .mutations = 3000,
      .format_mutation = FillText,
      .random_seed = 20261212,
  });
  for (const Bytes& input : corpus) EXPECT_EQ(LLVMFuzzerTestOneInput(input.data(), input.size()), 0);
}

}  // namespace
