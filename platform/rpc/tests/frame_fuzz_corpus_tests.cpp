// Runs the frame decoder's fuzz entry over a corpus built here: frames of
// every kind, random inputs of the interesting lengths, and mutations of
// both, so that every build exercises it without libFuzzer.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/rpc/frame.h"
#include "testing/fuzz_corpus.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace tolmira::rpc {
namespace {

constexpr InterfaceId kInterface{com::make_guid("{7A3E91C4-2D58-4B0F-8C61-5E9F0D2B7A13}"), 1, 0};

std::vector<Bytes> SeedFrames() {
  Writer arguments;
  arguments.put_i16(4);
  arguments.put_bytes(std::vector<std::uint8_t>{'a', 'b', 'c', 0});
  arguments.put_i32(-7);
  arguments.put_u64(0x0102030405060708ULL);
  arguments.put_string("text");
  arguments.put_counted_bytes(std::vector<std::uint8_t>(20, 0x55));
  return {encode_frame(FrameKind::request, kInterface, 1, arguments.bytes()),
          encode_frame(FrameKind::reply, kInterface, 6, arguments.bytes()),
          encode_frame(FrameKind::request, kInterface, 7, {}), encode_fault(kInterface, 3, RPC_S_UNKNOWN_IF)};
}

// Announces another body length in the header.
void SetBodyLength(tolmira::testing::FuzzInput& input, std::mt19937& random) {
  if (input.size() < kFrameHeaderSize) return;
  const std::uint32_t length = random() % 3 == 0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(random() % 200);
  for (int i = 0; i < 4; ++i) input[28 + i] = static_cast<std::uint8_t>(length >> (8 * i));
}

TEST(RpcFrameFuzzCorpus, DecoderHoldsItsPropertiesOnEveryInput) {
  const std::vector<Bytes> corpus = tolmira::testing::build_fuzz_corpus({
      .seeds = SeedFrames(),
      .random_sizes = {0, 1, 4, 31, 32, 33, 36, 64, 1000},
      .mutations = 4000,
      .format_mutation = SetBodyLength,
      .random_seed = 20240612,
  });
  for (const Bytes& input : corpus) {
    EXPECT_EQ(LLVMFuzzerTestOneInput(input.data(), input.size()), 0);
  }
}

}  // namespace
}  // namespace tolmira::rpc
