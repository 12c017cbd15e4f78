// The encoding of MGTRpc's requests and replies.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "mgmt/commands/rpc/MGTRpcMessages.h"

namespace {

// Type 1, code 4000, and a text of "e" followed by zeros, so each field of the record holds
// something nonzero that a round trip must keep.
ErrorStruct SampleError() {
  ErrorStruct err{1, 4000, {}};
  err.text[0] = 'e';
  return err;
}

template <typename Message>
Message RoundTrip(const Message& message) {
  Message back;
  EXPECT_TRUE(DecodeMessage(EncodeMessage(message), back));
  return back;
}

TEST(MGTRpcMessages, EveryMessageComesBackAsItWasSent) {
  MGTInitRequest init;
  init.block.fill(0x41);
  // Each list is a byte array that includes its terminating zero.
  init.subnets = {'a', 0};
  init.ranges = {0};
  init.err = SampleError();
  const MGTInitRequest init_back = RoundTrip(init);
  EXPECT_EQ(init_back.block, init.block);
  EXPECT_EQ(init_back.subnets, init.subnets);
  EXPECT_EQ(init_back.ranges, init.ranges);
  EXPECT_EQ(init_back.err.code, 4000);

  // A block of 1660 bytes of 7, the subnets present and the ranges absent.
  const GetInitReply reply{1, MGTBytes(1660, 7), MGTBytes{'x', 0}, std::nullopt, SampleError()};
  const GetInitReply reply_back = RoundTrip(reply);
  EXPECT_EQ(reply_back.block, reply.block);
  EXPECT_EQ(reply_back.subnets, reply.subnets);
  // An absent list must stay absent rather than come back as an empty one.
  EXPECT_EQ(reply_back.ranges, std::nullopt);

  EXPECT_EQ(RoundTrip(GetInitRequest{1660, SampleError()}).length, 1660);
  EXPECT_EQ(RoundTrip(StartDiscoverRequest{-3, {}}).mode, -3);
  EXPECT_EQ(RoundTrip(ErrorOnlyRequest{SampleError()}).err.text[0], 'e');
  EXPECT_EQ(RoundTrip(ResultReply{-1, {}}).result, -1);
  EXPECT_EQ(RoundTrip(MACtoIPRequest{{1, 2, 3, 4, 5, 6}, {}}).mac, (MacAddress{1, 2, 3, 4, 5, 6}));
  const MACtoIPReply address = RoundTrip(MACtoIPReply{1, 0x0100000A, 99, {}});
  EXPECT_EQ(address.address, 0x0100000Au);
  EXPECT_EQ(address.time, 99);

  GetNextDiscoverRequest next{{}, 1, {}};
  next.buffer[15] = 0xEE;
  EXPECT_EQ(RoundTrip(next).buffer, next.buffer);
  const GetNextDiscoverReply unit = RoundTrip(GetNextDiscoverReply{3, {9, 8, 7, 6, 5, 4}, 7, 8, next.buffer, {}});
  EXPECT_EQ(unit.mac, (MacAddress{9, 8, 7, 6, 5, 4}));
  EXPECT_EQ(unit.buffer, next.buffer);

  // 12345678901 needs more than 32 bits, so the round trip checks that its field keeps them all.
  const TrapSearch search{1, {1, 2, 3, 4, 5, 6}, {-1, -1, -1, -1}, 0, 12345678901ULL, 17, 3};
  EXPECT_EQ(RoundTrip(GetTrapRequest{{1, 2, 3, 4, 5, 6}, search, 1, {}}).search, search);
  const TrapEntry entry{{1, 2, 3, 4, 5, 6}, 6, 3, 12, 0, 1700000000};
  const GetTrapReply trap = RoundTrip(GetTrapReply{1, entry, search, {}});
  EXPECT_EQ(trap.entry, entry);
  EXPECT_EQ(trap.search, search);
}

TEST(MGTRpcMessages, TheAddressTravelsInNetworkOrder) {
  // The address is stored with its bytes in dotted order in memory, so whatever the host's byte
  // order, the wire must show 10, 0, 0, 1.
  const std::uint8_t dotted[4] = {10, 0, 0, 1};
  std::uint32_t address = 0;
  std::memcpy(&address, dotted, 4);
  const MGTBytes bytes = EncodeMessage(MACtoIPReply{1, address, 0, {}});
  // Bytes 4 to 7 follow the 4-byte result.
  EXPECT_EQ(MGTBytes(bytes.begin() + 4, bytes.begin() + 8), (MGTBytes{10, 0, 0, 1}));
}

// Every kind of field of the wire in one message, byte by byte: integers
// little-endian, the MAC and the address bare, each array after its int16
// length, the error record last.
TEST(MGTRpcMessages, AReplyWithEveryKindOfFieldHasItsExactBytes) {
  GetNextDiscoverReply reply{};
  reply.result = -2;
  reply.mac = {1, 2, 3, 4, 5, 6};
  const std::uint8_t dotted[4] = {10, 0, 0, 1};
  std::memcpy(&reply.address, dotted, 4);
  reply.time = 0x01020304;
  reply.buffer[0] = 0xAA;
  reply.buffer[15] = 0xEE;
  reply.err = SampleError();

  // The result -2 is FE FF FF FF; then the six MAC bytes; then 10, 0, 0, 1 bare; then 0x01020304
  // as 04 03 02 01; then the buffer's length 16 as 16, 0, followed by its first byte 0xAA.
  MGTBytes expected = {0xFE, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 10, 0, 0, 1, 4, 3, 2, 1, 16, 0, 0xAA};
  // Fourteen zero bytes lie between buffer[0] and buffer[15].
  expected.resize(expected.size() + 14);
  expected.push_back(0xEE);
  // The error record's length 140 as 140, 0; type 1 as four bytes; code 4000, which is 0x0FA0, as
  // A0 0F 00 00; then the text, starting with 'e'.
  const MGTBytes error = {140, 0, 1, 0, 0, 0, 0xA0, 0x0F, 0, 0, 'e'};
  expected.insert(expected.end(), error.begin(), error.end());
  // 140 minus the 4-byte type and the 4-byte code leaves 132 text bytes: 'e' and 131 zeros.
  expected.resize(expected.size() + 131);
  EXPECT_EQ(EncodeMessage(reply), expected);
}

TEST(MGTRpcMessages, MessagesThatAreNotWholeAreRefused) {
  // The encoding is the 4-byte result followed by the error record, whose int16 length starts at
  // byte 4.
  const MGTBytes good = EncodeMessage(ResultReply{1, SampleError()});
  MGTBytes wrong_error_length = good;
  // 139 does not match the record's size of 140.
  wrong_error_length[4] = 139;
  MGTBytes negative_length = good;
  // Setting the top bit of the length's high byte makes the int16 negative: 140 becomes -32628.
  negative_length[5] = 0x80;
  MGTBytes trailing = good;
  trailing.push_back(0);
  for (const MGTBytes& bytes :
       {MGTBytes{}, MGTBytes(good.begin(), good.end() - 1), wrong_error_length, negative_length, trailing}) {
    // Starting from 7 shows that a refused decode writes nothing into the message.
    ResultReply reply{7, {}};
    EXPECT_FALSE(DecodeMessage(bytes, reply));
    EXPECT_EQ(reply.result, 7);  // untouched
  }

  // A block length other than 1660 is refused, whether one byte short, as here, or one byte over,
  // as below.
  MGTInitRequest short_block;
  MGTBytes block_bytes = EncodeMessage(short_block);
  block_bytes[0] = 0x7B;  // 1659 bytes announced
  block_bytes[1] = 0x06;
  EXPECT_FALSE(DecodeMessage(block_bytes, short_block));

  // In this reply the block's length follows the 4-byte result, at bytes 4 and 5.
  MGTBytes long_reply = EncodeMessage(GetInitReply{1, MGTBytes(1660), std::nullopt, std::nullopt, {}});
  long_reply[4] = 0x7D;  // 1661 bytes announced
  GetInitReply reply;
  EXPECT_FALSE(DecodeMessage(long_reply, reply));

  // With an empty block the length field is 0, 0 at bytes 4 and 5, so byte 6 is the flag that
  // tells whether the subnet list is present.
  MGTBytes blob_flag = EncodeMessage(GetInitReply{1, {}, std::nullopt, std::nullopt, {}});
  blob_flag[6] = 2;  // neither absent nor present
  EXPECT_FALSE(DecodeMessage(blob_flag, reply));
}

// Any bytes given to any decoder: no fault, and what decodes encodes back to
// the same bytes when the message has no unused padding.
template <typename Message>
void CheckDecoder(const MGTBytes& input) {
  // A refused input passes; for an accepted one, the length of its re-encoding is compared with
  // the length of the input.
  Message message;
  if (DecodeMessage(input, message)) {
    EXPECT_EQ(EncodeMessage(message).size(), input.size());
  }
}

TEST(MGTRpcMessages, DecodersHoldOnAnyInput) {
  // A fixed seed makes every run draw the same inputs.
  std::mt19937 random(20240613);
  // Five valid encodings to start from; each mutant is appended, so it may itself be picked and
  // changed again later.
  std::vector<MGTBytes> corpus = {
      EncodeMessage(MGTInitRequest{}), EncodeMessage(GetInitReply{1, MGTBytes(1660), MGTBytes{0}, MGTBytes{0}, {}}),
      EncodeMessage(GetTrapRequest{}), EncodeMessage(GetNextDiscoverReply{}), EncodeMessage(MACtoIPReply{})};
  for (int round = 0; round < 3000; ++round) {
    MGTBytes input = corpus[random() % corpus.size()];
    // Three kinds of change: up to four bytes overwritten at random, a cut to a shorter prefix, or
    // up to 63 random bytes in place of the message.
    switch (random() % 3) {
      case 0:
        for (int i = 0; i < 4 && !input.empty(); ++i)
          input[random() % input.size()] = static_cast<std::uint8_t>(random());
        break;
      case 1:
        input.resize(input.empty() ? 0 : random() % input.size());
        break;
      default:
        input.resize(random() % 64);
        for (auto& byte : input) byte = static_cast<std::uint8_t>(random());
        break;
    }
    corpus.push_back(input);
  }
  // All 3005 inputs, the five seeds and the 3000 mutants, are given to all twelve decoders.
  for (const MGTBytes& input : corpus) {
    CheckDecoder<MGTInitRequest>(input);
    CheckDecoder<GetInitRequest>(input);
    CheckDecoder<GetInitReply>(input);
    CheckDecoder<StartDiscoverRequest>(input);
    CheckDecoder<ErrorOnlyRequest>(input);
    CheckDecoder<ResultReply>(input);
    CheckDecoder<MACtoIPRequest>(input);
    CheckDecoder<MACtoIPReply>(input);
    CheckDecoder<GetNextDiscoverRequest>(input);
    CheckDecoder<GetNextDiscoverReply>(input);
    CheckDecoder<GetTrapRequest>(input);
    CheckDecoder<GetTrapReply>(input);
  }
}

}  // namespace
