/*
 * Checks the frame codec: the exact bytes of an encoded header, that decode_frame refuses each
 * kind of malformed input with its own error and an empty body, that a fault frame carries its
 * status, and the version rule of serves.
 */
#include <gtest/gtest.h>

#include "platform/rpc/frame.h"

namespace tolmira::rpc {
namespace {

constexpr InterfaceId kInterface{com::make_guid("{7A3E91C4-2D58-4B0F-8C61-5E9F0D2B7A13}"), 1, 0};

TEST(Frame, HeaderBytesAreFixed) {
  const Bytes frame = encode_frame(FrameKind::request, kInterface, 6, std::vector<std::uint8_t>{0xAA, 0xBB});
  // The header takes 32 bytes, so the little-endian body length sits at offsets 28 to 31 (here 2)
  // and the two body bytes follow it.
  const Bytes expected = {'T',  'R',  'P',  'C',  0,    0,    6,    0,     // magic, kind, flags, operation
                          0xC4, 0x91, 0x3E, 0x7A, 0x58, 0x2D, 0x0F, 0x4B,  // Data1, Data2, Data3
                          0x8C, 0x61, 0x5E, 0x9F, 0x0D, 0x2B, 0x7A, 0x13,  // Data4
                          1,    0,    0,    0,                             // version 1.0
                          2,    0,    0,    0,    0xAA, 0xBB};             // length, body
  EXPECT_EQ(frame, expected);

  const DecodedFrame decoded = decode_frame(frame);
  ASSERT_EQ(decoded.error, FrameError::none);
  EXPECT_EQ(decoded.header.kind, FrameKind::request);
  EXPECT_EQ(decoded.header.operation, 6);
  EXPECT_EQ(decoded.header.interface, kInterface);
  EXPECT_EQ(Bytes(decoded.body.begin(), decoded.body.end()), (Bytes{0xAA, 0xBB}));
}

TEST(Frame, MalformedFramesAreRefused) {
  const Bytes good = encode_frame(FrameKind::reply, kInterface, 1, std::vector<std::uint8_t>{1, 2, 3});
  const auto with = [&good](std::size_t offset, std::uint8_t value) {
    Bytes bytes = good;
    bytes[offset] = value;
    return bytes;
  };
  Bytes too_long = good;
  // With byte 31 still zero this announces 0x010001, that is 65537, and too_long comes back rather
  // than truncated, so the length is checked before the body is looked for.
  too_long[28] = 0x01;
  too_long[29] = 0x00;
  too_long[30] = 0x01;  // 65537 bytes
  Bytes trailing = good;
  trailing.push_back(0);
  struct Case {
    Bytes input;
    FrameError error;
  };
  // 31 bytes is one short of the header; dropping the last byte leaves the body one short of its
  // announced 3 bytes.
  const Case cases[] = {
      {{}, FrameError::truncated},
      {Bytes(good.begin(), good.begin() + 31), FrameError::truncated},
      {Bytes(good.begin(), good.end() - 1), FrameError::truncated},
      {with(0, 'X'), FrameError::bad_magic},
      {with(4, 1), FrameError::bad_kind},
      {with(5, 1), FrameError::bad_kind},
      {too_long, FrameError::too_long},
      {trailing, FrameError::trailing_bytes},
  };
  for (const Case& c : cases) {
    const DecodedFrame decoded = decode_frame(c.input);
    EXPECT_EQ(decoded.error, c.error);
    // A refused frame never exposes a body.
    EXPECT_TRUE(decoded.body.empty());
  }
}

TEST(Frame, AFaultCarriesItsStatus) {
  const Bytes fault = encode_fault(kInterface, 2, RPC_S_PROCNUM_OUT_OF_RANGE);
  const DecodedFrame decoded = decode_frame(fault);
  ASSERT_EQ(decoded.error, FrameError::none);
  EXPECT_EQ(decoded.header.kind, FrameKind::fault);
  EXPECT_EQ(decode_fault_body(decoded.body), RPC_S_PROCNUM_OUT_OF_RANGE);
  EXPECT_EQ(decode_fault_body(std::vector<std::uint8_t>{1, 2, 3}), std::nullopt);
}

TEST(Frame, AServerOfAMinorVersionServesThatVersionAndOlderOnes) {
  InterfaceId newer = kInterface;
  newer.minor = 2;
  InterfaceId other_major = kInterface;
  other_major.major = 2;
  InterfaceId other_uuid = kInterface;
  // serves(server, client) needs the same uuid and major, and a server minor at least the
  // client's; flipping Data1's low bit gives another uuid.
  other_uuid.uuid.Data1 ^= 1;
  EXPECT_TRUE(serves(newer, kInterface));
  EXPECT_FALSE(serves(kInterface, newer));
  EXPECT_FALSE(serves(kInterface, other_major));
  EXPECT_FALSE(serves(kInterface, other_uuid));
}

}  // namespace
}  // namespace tolmira::rpc
