// Option negotiation of read requests.
#include "platform/tftp/tftp_options.h"

#include <gtest/gtest.h>

namespace tolmira::tftp {
namespace {

TEST(TftpOptions, NegotiatesKnownOptionsWithinTheirLimits) {
  // Each case pairs the options a request asks for with the settings expected back: the block
  // size, the window size, the timeout in seconds, and the options echoed in the acknowledgement,
  // spelled as the client wrote them.
  struct Case {
    Options asked;
    std::size_t blockSize, windowSize;
    int timeout;
    Options accepted;
  };
  // Options that are not asked for stay at 512-byte blocks, a window of 1 and a 2 s timeout. A
  // block size or window above its limit is lowered to 65464 or 64 and echoed at that value. A
  // value that doesn't parse or is out of range, such as blksize 7 or timeout 11, is left out.
  // Unknown options such as multicast are dropped. Of repeated names, the first decides even when
  // it is invalid: "x" then "1000" leaves 512.
  const Case cases[] = {
      {{}, 512, 1, 2, {}},
      {{{"BLKSIZE", "1432"}}, 1432, 1, 2, {{"BLKSIZE", "1432"}}},
      {{{"blksize", "100000"}}, 65464, 1, 2, {{"blksize", "65464"}}},
      {{{"blksize", "7"}}, 512, 1, 2, {}},
      {{{"blksize", "x12"}}, 512, 1, 2, {}},
      {{{"tsize", "0"}}, 512, 1, 2, {{"tsize", "5000"}}},
      {{{"timeout", "5"}}, 512, 1, 5, {{"timeout", "5"}}},
      {{{"timeout", "0"}}, 512, 1, 2, {}},
      {{{"timeout", "10"}}, 512, 1, 10, {{"timeout", "10"}}},
      {{{"timeout", "11"}}, 512, 1, 2, {}},
      {{{"timeout", "255"}}, 512, 1, 2, {}},
      {{{"timeout", "256"}}, 512, 1, 2, {}},
      {{{"windowsize", "8"}}, 512, 8, 2, {{"windowsize", "8"}}},
      {{{"windowsize", "1000"}}, 512, 64, 2, {{"windowsize", "64"}}},
      {{{"windowsize", "0"}}, 512, 1, 2, {}},
      {{{"multicast", "1"}, {"tsize", "0"}}, 512, 1, 2, {{"tsize", "5000"}}},
      // An option named again is answered once, as first asked.
      {{{"tsize", "0"}, {"TSIZE", "0"}, {"blksize", "1000"}, {"BlkSize", "8"}, {"tsize", "0"}},
       1000, 1, 2, {{"tsize", "5000"}, {"blksize", "1000"}}},
      {{{"blksize", "x"}, {"blksize", "1000"}, {"windowsize", "4"}, {"windowsize", "8"}}, 512, 4, 2,
       {{"windowsize", "4"}}},
      {{{"timeout", "3"}, {"timeout", "3"}}, 512, 1, 3, {{"timeout", "3"}}},
      // Names compare in ASCII only: a letter whose case maps to an ASCII
      // one (U+017F long s, U+212A Kelvin sign, U+0131 dotless i) is
      // another letter, and the option another one.
      {{{"blk\xC5\xBFize", "1000"}}, 512, 1, 2, {}},
      {{{"bl\xE2\x84\xAAsize", "1000"}}, 512, 1, 2, {}},
      {{{"t\xC5\xBFize", "0"}}, 512, 1, 2, {}},
      {{{"t\xC4\xB1meout", "5"}}, 512, 1, 2, {}},
      {{{"w\xC4\xB1ndow\xC5\xBFize", "8"}}, 512, 1, 2, {}},
      {{{"TimeOut", "5"}, {"WINDOWSIZE", "8"}}, 512, 8, 5, {{"TimeOut", "5"}, {"WINDOWSIZE", "8"}}},
  };
  for (const Case& c : cases) {
    // 5000 is the size answered for tsize, so every accepted tsize reads back as 5000 whatever
    // value the client sent.
    const TransferSettings settings = NegotiateOptions(c.asked, 5000);
    EXPECT_EQ(settings.blockSize, c.blockSize);
    EXPECT_EQ(settings.windowSize, c.windowSize);
    // The timeout is a duration in seconds, so its count is compared with the plain int of the
    // case.
    EXPECT_EQ(settings.timeout.count(), c.timeout);
    EXPECT_EQ(settings.accepted, c.accepted);
  }
}

TEST(TftpOptions, TsizeIsLeftOutWhenTheSizeSentIsNotKnown) {
  // With no known size, tsize is dropped while the other options are still accepted.
  const TransferSettings settings = NegotiateOptions({{"tsize", "0"}, {"blksize", "1000"}}, std::nullopt);
  EXPECT_EQ(settings.accepted, (Options{{"blksize", "1000"}}));
}

}  // namespace
}  // namespace tolmira::tftp
