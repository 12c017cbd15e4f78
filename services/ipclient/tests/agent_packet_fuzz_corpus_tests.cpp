// Runs the decoder's fuzz entry over a corpus built here: the packets of the
// fixtures, random inputs of every interesting length, and mutations of
// both, so that every build exercises it without libFuzzer.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "services/ipclient/agent_codes.h"
#include "services/ipclient/agent_packet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Bytes = std::vector<std::uint8_t>;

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

Bytes Mutate(Bytes input, std::mt19937& random) {
  switch (random() % 4) {
    case 0:  // flip bits
      for (int i = 0, n = 1 + static_cast<int>(random() % 8); i < n && !input.empty(); ++i) {
        input[random() % input.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
      }
      break;
    case 1:  // truncate
      input.resize(input.empty() ? 0 : random() % input.size());
      break;
    case 2:  // extend
      for (int i = 0, n = 1 + static_cast<int>(random() % 64); i < n; ++i) input.push_back(static_cast<std::uint8_t>(random()));
      break;
    default:  // fill the payload with non-NUL bytes
      for (std::size_t i = 16; i < input.size(); ++i) input[i] = 'A';
      break;
  }
  return input;
}

TEST(AgentPacketFuzzCorpus, DecoderHoldsItsPropertiesOnEveryInput) {
  std::mt19937 random(20240611);
  std::vector<Bytes> corpus = SeedPackets();
  for (std::size_t size : {0u, 1u, 15u, 16u, 19u, 20u, 63u, 64u, 527u, 528u, 529u, 575u, 576u, 577u, 1200u}) {
    Bytes input(size);
    for (auto& byte : input) byte = static_cast<std::uint8_t>(random());
    corpus.push_back(input);
  }
  for (int round = 0; round < 3000; ++round) corpus.push_back(Mutate(corpus[random() % corpus.size()], random));

  for (const Bytes& input : corpus) {
    EXPECT_EQ(LLVMFuzzerTestOneInput(input.data(), input.size()), 0);
  }
}

}  // namespace
