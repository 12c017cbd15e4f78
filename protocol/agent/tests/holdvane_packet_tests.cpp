// The end-pause report and the listener's reply against byte fixtures, and
// the fuzz entry over a corpus built from them.

#include <gtest/gtest.h>

#include <vector>

#include "protocol/agent/holdvane_packet.h"
#include "testing/fuzz_corpus.h"

// The end-pause fuzz entry linked into this test, run here over a built corpus.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Bytes = std::vector<std::uint8_t>;

// Least significant byte first, the order of every integer in the report.
Bytes Le32(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

// Every field holds a distinct non-zero value, so a field written at the wrong offset shows in the
// byte comparison.
HOLDVANE_PACKET Report() {
  HOLDVANE_PACKET packet;
  packet.threadId = 4242;
  packet.failedAttempts = 2;
  packet.errorType = 5;
  packet.vendorId = 17;
  packet.mac = {0x00, 0x10, 0xA4, 0x12, 0xAB, 0xCD};
  packet.statusText = "disk full";
  return packet;
}

// Builds the layout by hand: six words fill +0 to +23 (command, thread id, attempts, error type,
// version marker, vendor id), the MAC +24 to +29, zeros up to +64, then the text, zero-padded to
// 576 bytes.
Bytes ReportBytes() {
  Bytes bytes;
  for (const std::uint32_t word : {4800u, 4242u, 2u, 5u, 0x03000000u, 17u}) {
    const Bytes le = Le32(word);
    bytes.insert(bytes.end(), le.begin(), le.end());
  }
  bytes.insert(bytes.end(), {0x00, 0x10, 0xA4, 0x12, 0xAB, 0xCD});
  bytes.resize(64, 0);
  const std::string text = "disk full";
  bytes.insert(bytes.end(), text.begin(), text.end());
  bytes.resize(576, 0);
  return bytes;
}

TEST(HoldvanePacket, EncodesTheReportLayout) {
  EXPECT_EQ(EncodeHoldvanePacket(Report()), ReportBytes());
  const auto decoded = DecodeAgentPacket(ReportBytes(), AgentLayout::version3);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(HoldvaneFromAgentPacket(*decoded), Report());
}

TEST(HoldvanePacket, StatusTextIsCutTo260Bytes) {
  HOLDVANE_PACKET packet = Report();
  packet.statusText = std::string(400, 'x');
  const Bytes bytes = EncodeHoldvanePacket(packet);
  // Byte 64 + 259 is the 260th and last text byte sent; the next one is zero.
  EXPECT_EQ(bytes[64 + 259], 'x');
  EXPECT_EQ(bytes[64 + 260], 0);
}

TEST(HoldvaneReply, IsTheStartOfThePacketWithItsStatusAndNoPayload) {
  const auto received = DecodeAgentPacket(ReportBytes(), AgentLayout::version3);
  ASSERT_TRUE(received);
  Bytes expected = ReportBytes();
  // The expected reply is the first 528 bytes with everything from +64 zero and status 4800 at +12
  // in place of error type 5.
  expected.resize(528);
  std::fill(expected.begin() + 64, expected.end(), 0);
  const Bytes taken = Le32(4800);
  std::copy(taken.begin(), taken.end(), expected.begin() + 12);
  EXPECT_EQ(EncodeHoldvaneReply(*received, kHoldvaneTaken), expected);

  AGENT_PACKET other = *received;
  other.command = 17;
  // A command other than 4800 with version 0 gets the version-3 marker in its reply.
  other.version = 0;
  const Bytes reply = EncodeHoldvaneReply(other, kHoldvaneNotAReport);
  EXPECT_EQ(DecodeHoldvaneReplyStatus(reply), kHoldvaneNotAReport);
  EXPECT_EQ(Bytes(reply.begin() + 16, reply.begin() + 20), Le32(0x03000000));
}

TEST(HoldvaneReply, StatusNeedsSixteenBytes) {
  // 15 bytes stop one short of the status field's end at +16.
  EXPECT_FALSE(DecodeHoldvaneReplyStatus(Bytes(15, 0)));
  Bytes refused(16, 0);
  // -1 is sent as FF FF FF FF and must read back as -1.
  const Bytes status = Le32(static_cast<std::uint32_t>(kHoldvaneRefused));
  std::copy(status.begin(), status.end(), refused.begin() + 12);
  EXPECT_EQ(DecodeHoldvaneReplyStatus(refused), kHoldvaneRefused);
}

// 'A' from +64 removes the NUL ending the status text, so it is read only up to the 260-byte cap.
void FillPayload(Bytes& input, std::mt19937&) {
  for (std::size_t i = 64; i < input.size(); ++i) input[i] = 'A';
}

TEST(HoldvanePacketFuzzCorpus, DecodersHoldTheirPropertiesOnEveryInput) {
  const auto received = DecodeAgentPacket(ReportBytes(), AgentLayout::version3);
  ASSERT_TRUE(received);
  // The seeds are a report and its reply, and the random sizes sit around 16, 528 and 576 bytes,
  // the limits of the status read, the reply and the report.
  const std::vector<Bytes> corpus = tolmira::testing::build_fuzz_corpus({
      .seeds = {ReportBytes(), EncodeHoldvaneReply(*received, kHoldvaneTaken)},
      .random_sizes = {0, 15, 16, 527, 528, 575, 576, 577},
      .mutations = 2000,
      .format_mutation = FillPayload,
      .random_seed = 20261213,
  });
  for (const Bytes& input : corpus) EXPECT_EQ(LLVMFuzzerTestOneInput(input.data(), input.size()), 0);
}

}  // namespace
