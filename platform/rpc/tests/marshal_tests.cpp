/*
 * Checks the little-endian Writer and Reader pair: the exact bytes each put writes, that the reads
 * give them back, that one failed read makes every later read fail, and that counts above the
 * limit or the input are refused.
 */
#include <gtest/gtest.h>

#include "platform/rpc/marshal.h"

namespace tolmira::rpc {
namespace {

TEST(Marshal, EveryTypeIsWrittenLittleEndianAndReadBack) {
  Writer writer;
  writer.put_u8(0xAB);
  writer.put_i16(-2);
  writer.put_u32(0x01020304);
  writer.put_i32(-1);
  writer.put_u64(0x1122334455667788ULL);
  writer.put_bytes(std::vector<std::uint8_t>{9, 8, 7});
  writer.put_counted_bytes(std::vector<std::uint8_t>{1, 2});
  writer.put_string("ok");
  // put_bytes writes 9 8 7 with no count; put_counted_bytes and put_string first write a 4-byte
  // count (2 0 0 0), and the string has no terminator, so there are 34 bytes in all.
  const Bytes expected = {0xAB, 0xFE, 0xFF, 0x04, 0x03, 0x02, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x88,
                          0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 9,    8,    7,    2,    0,
                          0,    0,    1,    2,    2,    0,    0,    0,    'o',  'k'};
  EXPECT_EQ(writer.bytes(), expected);

  Reader reader(expected);
  std::uint8_t u8 = 0;
  std::int16_t i16 = 0;
  std::uint32_t u32 = 0;
  std::int32_t i32 = 0;
  std::uint64_t u64 = 0;
  std::uint8_t fixed[3] = {};
  Bytes counted;
  std::string text;
  // The limit 2 equals the count, so a count equal to its limit is accepted; get_bytes reads
  // exactly the array's 3 bytes.
  EXPECT_TRUE(reader.get_u8(u8) && reader.get_i16(i16) && reader.get_u32(u32) && reader.get_i32(i32) &&
              reader.get_u64(u64) && reader.get_bytes(fixed) && reader.get_counted_bytes(counted, 2) &&
              reader.get_string(text, 10));
  EXPECT_TRUE(reader.finished());
  EXPECT_EQ(u8, 0xAB);
  EXPECT_EQ(i16, -2);
  EXPECT_EQ(u32, 0x01020304u);
  EXPECT_EQ(i32, -1);
  EXPECT_EQ(u64, 0x1122334455667788ULL);
  EXPECT_EQ(fixed[2], 7);
  EXPECT_EQ(counted, (Bytes{1, 2}));
  EXPECT_EQ(text, "ok");
}

TEST(Marshal, AReadPastTheEndFailsAndEveryLaterReadFailsToo) {
  const Bytes input = {1, 2, 3};
  Reader reader(input);
  std::uint32_t value = 0;
  std::uint8_t byte = 0;
  EXPECT_FALSE(reader.get_u32(value));
  // This fails although three bytes are left, because the first failure sticks; remaining() then
  // reports 0.
  EXPECT_FALSE(reader.get_u8(byte));
  EXPECT_FALSE(reader.ok());
  EXPECT_EQ(reader.remaining(), 0u);
  EXPECT_FALSE(reader.finished());
}

TEST(Marshal, CountsAboveTheLimitOrTheInputAreRefused) {
  struct Case {
    Bytes input;
    std::size_t limit;
  };
  const Case cases[] = {
      {{5, 0, 0, 0, 'a', 'b'}, 100},            // count beyond the input
      {{2, 0, 0, 0, 'a', 'b'}, 1},              // count above the limit
      {{0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFFu},  // huge count, nothing behind it
      {{1, 0, 0}, 100},                         // count itself truncated
  };
  for (const Case& c : cases) {
    Reader reader(c.input);
    Bytes out;
    EXPECT_FALSE(reader.get_counted_bytes(out, c.limit));
    EXPECT_TRUE(out.empty());
    std::string text;
    // A fresh reader is needed, since the first one has already failed.
    Reader again(c.input);
    EXPECT_FALSE(again.get_string(text, c.limit));
  }
}

TEST(Marshal, AFinishedReadNeedsEveryByteConsumed) {
  const Bytes input = {1, 0, 7};
  Reader reader(input);
  std::uint16_t value = 0;
  // Reads 1 from the bytes 1 0 and leaves the 7 unread.
  EXPECT_TRUE(reader.get_u16(value));
  EXPECT_FALSE(reader.finished());
  EXPECT_EQ(reader.remaining(), 1u);
}

}  // namespace
}  // namespace tolmira::rpc
