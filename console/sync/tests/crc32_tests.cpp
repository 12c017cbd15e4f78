/*
 * Checks the CRC32 class against fixed values: it starts from 0 and applies no final inversion,
 * one byte from zero gives that byte's table entry, and an empty block keeps the value. Splitting
 * the input into blocks of any size must give the same result. Objects built on several threads at
 * once must agree with each other.
 */
#include "console/sync/CRC32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// Feeds the characters of text as bytes and returns the value that Update reports after the block.
std::uint32_t Feed(CRC32& crc, std::string_view text) {
  return crc.Update(reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<std::uint32_t>(text.size()));
}

TEST(CRC32, AbcGivesTheUninvertedValue) {
  CRC32 crc;
  EXPECT_EQ(crc.Value(), 0u);
  EXPECT_EQ(Feed(crc, "abc"), 0xCA6598D0u);
  EXPECT_EQ(crc.LastLength(), 3u);
}

TEST(CRC32, OneByteFromZeroIsItsTableEntry) {
  struct Case {
    std::uint8_t byte;
    std::uint32_t entry;
  };
  for (const Case& c : {Case{0x00, 0x00000000}, Case{0x01, 0x77073096}, Case{0x80, 0xEDB88320},
                        Case{0xFF, 0x2D02EF8D}}) {
    CRC32 crc;
    // The byte is streamed as an int so that a failure prints a number, not a raw character.
    EXPECT_EQ(crc.Update(&c.byte, 1), c.entry) << static_cast<int>(c.byte);
  }
}

// Starting from 0 with the first four bytes inverted is the same as starting
// from 0xFFFFFFFF, so inverting the result gives the usual CRC-32 and its
// published check value for "123456789".
TEST(CRC32, MatchesTheUsualCheckValueOnceTheInversionsAreAdded) {
  std::vector<std::uint8_t> bytes{'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(~bytes[i]);
  CRC32 crc;
  EXPECT_EQ(~crc.Update(bytes.data(), static_cast<std::uint32_t>(bytes.size())), 0xCBF43926u);
}

TEST(CRC32, AnEmptyBlockLeavesTheValue) {
  CRC32 crc;
  Feed(crc, "abc");
  // A null pointer with length 0 must be accepted, and LastLength then records 0.
  EXPECT_EQ(crc.Update(nullptr, 0), 0xCA6598D0u);
  EXPECT_EQ(crc.LastLength(), 0u);
}

TEST(CRC32, BlockSizesDoNotChangeTheValue) {
  const std::string_view text = "The quick brown fox jumps over the lazy dog";
  CRC32 whole;
  const std::uint32_t expected = Feed(whole, text);
  // Sizes 7 and 16 do not divide the 43 characters evenly, so the last block is shorter than the
  // others.
  for (std::size_t blockSize : {1u, 2u, 7u, 16u}) {
    CRC32 split;
    for (std::size_t at = 0; at < text.size(); at += blockSize) Feed(split, text.substr(at, blockSize));
    EXPECT_EQ(split.Value(), expected) << blockSize;
  }
}

TEST(CRC32, ObjectsConstructedOnSeveralThreadsAgree) {
  std::vector<std::uint32_t> values(4);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Each thread builds its own object at the same moment as the others; all four results must
    // equal the single-thread value for "abc".
    threads.emplace_back([&values, i] {
      CRC32 crc;
      values[i] = Feed(crc, "abc");
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::uint32_t value : values) EXPECT_EQ(value, 0xCA6598D0u);
}

}  // namespace
