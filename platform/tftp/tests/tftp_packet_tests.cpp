// The TFTP codec against byte fixtures.
#include "platform/tftp/tftp_packet.h"

#include <gtest/gtest.h>


namespace tolmira::tftp {
namespace {

// The bytes of a literal, embedded NULs included, without its terminator.
template <std::size_t N>
Bytes B(const char (&text)[N]) {
  // N counts the terminator the literal adds, so N - 1 keeps every byte written, including the
  // embedded NULs that separate TFTP fields.
  return Bytes(text, text + N - 1);
}

TEST(TftpPacket, DecodesAReadRequestWithOptions) {
  // \000 is written in full before a digit so that the digit is not read into the escape:
  // "\0001432" is a NUL followed by "1432".
  const Bytes bytes = B("\0\1boot/pxe.0\0OCTET\0blksize\0001432\0tsize\0000\0");
  const auto request = DecodeRequest(bytes);
  ASSERT_TRUE(request.has_value());
  // The mode comes back lowercased, OCTET as octet, and EncodeRequest writes it lowercase as well.
  EXPECT_EQ(*request, (Request{Opcode::rrq, "boot/pxe.0", "octet", {{"blksize", "1432"}, {"tsize", "0"}}}));
  EXPECT_EQ(EncodeRequest({Opcode::rrq, "boot/pxe.0", "octet", {{"blksize", "1432"}, {"tsize", "0"}}}),
            B("\0\1boot/pxe.0\0octet\0blksize\0001432\0tsize\0000\0"));
}

TEST(TftpPacket, RefusesMalformedRequests) {
  // Each case is cut short or has an empty field. Opcode 3 is data, not a request, and a single
  // byte holds no whole opcode.
  const Bytes cases[] = {
      B("\0\1"),                        // no file name
      B("\0\1file\0"),                  // no mode
      B("\0\1file\0octet"),             // mode without terminator
      B("\0\1\0octet\0"),               // empty file name
      B("\0\1file\0octet\0blksize\0"),  // option without value
      B("\0\3file\0octet\0"),          // not a request
      B("\0"),
  };
  // The size is streamed so that a failing case can be told apart.
  for (const Bytes& bytes : cases) EXPECT_FALSE(DecodeRequest(bytes).has_value()) << bytes.size();
}

TEST(TftpPacket, EncodesAndDecodesTheOtherPackets) {
  const Bytes payload = {1, 2, 3};
  // Opcodes and block numbers are big-endian: block 0x0102 becomes bytes 1, 2 after opcode bytes
  // 0, 3.
  EXPECT_EQ(EncodeData(0x0102, payload), (Bytes{0, 3, 1, 2, 1, 2, 3}));
  EXPECT_EQ(EncodeAck(0xFFFF), (Bytes{0, 4, 0xFF, 0xFF}));
  EXPECT_EQ(EncodeError(1, "File not found"), B("\0\5\0\1File not found\0"));
  EXPECT_EQ(EncodeOack({{"tsize", "42"}}), B("\0\6tsize\00042\0"));

  EXPECT_EQ(DecodeAck(Bytes{0, 4, 0, 7})->block, 7);
  EXPECT_FALSE(DecodeAck(Bytes{0, 4, 0}).has_value());
  EXPECT_EQ(DecodeError(B("\0\5\0\10no\0"))->message, "no");
  // An error message without its terminating NUL still decodes, and yields its code of 8.
  EXPECT_EQ(DecodeError(B("\0\5\0\10unterminated"))->code, 8);
  const auto data = DecodeData(Bytes{0, 3, 0, 9, 5});
  ASSERT_TRUE(data.has_value());
  EXPECT_EQ(data->block, 9);
  EXPECT_EQ(data->payload, Bytes{5});
  EXPECT_EQ(DecodeOack(EncodeOack({{"blksize", "8"}})), (Options{{"blksize", "8"}}));
  // Opcode 7 is outside the six used here, so PacketOpcode gives no value.
  EXPECT_FALSE(PacketOpcode(Bytes{0, 7}).has_value());
}

}  // namespace
}  // namespace tolmira::tftp
