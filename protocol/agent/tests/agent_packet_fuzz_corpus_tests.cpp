// Runs the decoder's fuzz entry over a corpus built here: the packets of the
// fixtures, random inputs of every interesting length, and mutations of
// both, so that every build exercises it without libFuzzer.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "protocol/agent/agent_codes.h"
#include "protocol/agent/agent_packet.h"
#include "testing/fuzz_corpus.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Bytes = tolmira::testing::FuzzInput;

std::vector<Bytes> SeedPackets() {
  AGENT_PACKET packet;
  packet.command = AGENT_HANDSHAKE_EXECUTE;
  packet.version = kAgentProtocolVersion3;
  packet.mac = {0x00, 0x10, 0xA4, 0x12, 0xAB, 0xCD};
  packet.os_kind = AGENT_OS_LX;
  SetPayloadTexts(packet, {"Version", "NUMBER", "c:\\machine.ver"});
  return {EncodeAgentPacket(packet, AgentLayout::version3), EncodeAgentPacket(packet, AgentLayout::version2),
          Bytes{'0', '0', '1', '0', 'a', '4', '1', '2', 'A', 'B', 'C', 'D'}};
}

// Fills the payload with non-NUL bytes, so that no text in it ends.
void FillPayload(Bytes& input, std::mt19937&) {
  for (std::size_t i = 16; i < input.size(); ++i) input[i] = 'A';
}

TEST(AgentPacketFuzzCorpus, DecoderHoldsItsPropertiesOnEveryInput) {
  const std::vector<Bytes> corpus = tolmira::testing::build_fuzz_corpus({
      .seeds = SeedPackets(),
      .random_sizes = {0, 1, 15, 16, 19, 20, 63, 64, 527, 528, 529, 575, 576, 577, 1200},
      .mutations = 3000,
      .format_mutation = FillPayload,
      .random_seed = 20240611,
  });
  for (const Bytes& input : corpus) {
    EXPECT_EQ(LLVMFuzzerTestOneInput(input.data(), input.size()), 0);
  }
}

}  // namespace
