// Runs the codec's fuzz entry over a corpus built here, so that every build
// exercises it without libFuzzer.
#include <gtest/gtest.h>

#include "services/pxeproxy/dhcp_packet.h"
#include "services/pxeproxy/tests/dhcp_bytes.h"
#include "testing/fuzz_corpus.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Bytes = tolmira::testing::FuzzInput;

// Gives an option at random a length byte from 0 to 255, which random bit
// flips seldom hit where an option starts.
void BendOptionLength(Bytes& input, std::mt19937& random) {
  if (input.size() <= kDhcpOptionsOffset + 1) return;
  std::uniform_int_distribution<std::size_t> at(kDhcpOptionsOffset, input.size() - 2);
  input[at(random) + 1] = static_cast<std::uint8_t>(random());
}

TEST(DhcpPacketFuzzCorpus, CodecHoldsItsPropertiesOnEveryInput) {
  using namespace dhcp_test;
  const std::vector<Bytes> corpus = tolmira::testing::build_fuzz_corpus({
      .seeds = {Discover(), BootServerRequest(42424, 1),
                Concat({HeaderBytes({.hlen = 16}), {53, 1, 1}, PxeClassOption(), {97, 17, 0}, Bytes(16, 7), {255}})},
      .random_sizes = {0, 1, 235, 236, 239, 240, 241, 300, 576, 1999, 2000},
      .mutations = 3000,
      .format_mutation = BendOptionLength,
      .random_seed = 20261212,
  });
  for (const Bytes& input : corpus) {
    EXPECT_EQ(LLVMFuzzerTestOneInput(input.data(), input.size()), 0);
  }
}

}  // namespace
