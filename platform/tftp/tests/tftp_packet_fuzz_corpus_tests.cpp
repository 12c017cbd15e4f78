// Runs the codec's fuzz entry over a corpus built here, so that every build
// exercises it without libFuzzer.
#include <gtest/gtest.h>

#include "platform/tftp/tftp_packet.h"
#include "testing/fuzz_corpus.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Bytes = tolmira::testing::FuzzInput;

// Drops a byte at random, so that terminators go missing and texts merge.
void DropByte(Bytes& input, std::mt19937& random) {
  if (input.empty()) return;
  input.erase(input.begin() + static_cast<std::ptrdiff_t>(random() % input.size()));
}

TEST(TftpPacketFuzzCorpus, CodecHoldsItsPropertiesOnEveryInput) {
  using namespace tolmira::tftp;
  const std::vector<Bytes> corpus = tolmira::testing::build_fuzz_corpus({
      .seeds = {EncodeRequest({Opcode::rrq, "pxe/boot.0", "octet",
                               {{"blksize", "1432"}, {"tsize", "0"}, {"windowsize", "4"}, {"timeout", "1"}}}),
                EncodeRequest({Opcode::wrq, "up", "netascii", {}}), EncodeAck(3), EncodeError(1, "missing"),
                EncodeData(1, Bytes(512, 7)), EncodeOack({{"blksize", "8"}})},
      .random_sizes = {0, 1, 2, 3, 4, 5, 30, 516},
      .mutations = 3000,
      .format_mutation = DropByte,
      .random_seed = 20261212,
  });
  for (const Bytes& input : corpus) {
    EXPECT_EQ(LLVMFuzzerTestOneInput(input.data(), input.size()), 0);
  }
}

}  // namespace
