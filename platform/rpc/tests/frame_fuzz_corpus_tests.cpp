// Runs the frame decoder's fuzz entry over a corpus built here: frames of
// every kind, random inputs of the interesting lengths, and mutations of
// both, so that every build exercises it without libFuzzer.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/rpc/frame.h"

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
      for (int i = 0, n = 1 + static_cast<int>(random() % 64); i < n; ++i) {
        input.push_back(static_cast<std::uint8_t>(random()));
      }
      break;
    default:  // announce another body length
      if (input.size() >= kFrameHeaderSize) {
        const std::uint32_t length = random() % 3 == 0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(random() % 200);
        for (int i = 0; i < 4; ++i) input[28 + i] = static_cast<std::uint8_t>(length >> (8 * i));
      }
      break;
  }
  return input;
}

TEST(RpcFrameFuzzCorpus, DecoderHoldsItsPropertiesOnEveryInput) {
  std::mt19937 random(20240612);
  std::vector<Bytes> corpus = SeedFrames();
  for (std::size_t size : {0u, 1u, 4u, 31u, 32u, 33u, 36u, 64u, 1000u}) {
    Bytes input(size);
    for (auto& byte : input) byte = static_cast<std::uint8_t>(random());
    corpus.push_back(input);
  }
  for (int round = 0; round < 4000; ++round) corpus.push_back(Mutate(corpus[random() % corpus.size()], random));

  for (const Bytes& input : corpus) {
    EXPECT_EQ(LLVMFuzzerTestOneInput(input.data(), input.size()), 0);
  }
}

}  // namespace
}  // namespace tolmira::rpc
