// Lines of one kind written at a bounded rate, with the count of those left
// out, on a clock the tests step.
#include "services/common/service_log_rate.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::chrono_literals;
using Clock = ServiceLogRate::Clock;

class ServiceLogRateTest : public ::testing::Test {
 protected:
  // A limiter of `burst` lines, then one each `every`, on the test's clock.
  ServiceLogRate Limiter(std::size_t burst, Clock::duration every) {
    return ServiceLogRate({burst, every}, [this] { return now_; });
  }

  Clock::time_point now_{1000s};
};

TEST_F(ServiceLogRateTest, AFloodOfAMinuteWritesAFewLinesAndCountsTheRest) {
  // 5,000 malformed packets a second for a minute, each a line of its kind
  // as the TFTP server writes it.
  auto limiter = ServiceLogRate(ServiceLogRate::kDefaultBound, [this] { return now_; });
  const std::wstring line = L"Malformed TFTP packet of 3 bytes from 127.0.0.1:40000 dropped";
  std::size_t written = 0;
  std::size_t bytes = 0;
  std::size_t counted = 0;
  for (int packet = 0; packet < 5000 * 60; ++packet) {
    now_ += 200us;
    if (const auto leftOut = limiter.admit(1)) {
      ++written;
      counted += 1 + *leftOut;
      bytes += ServiceLogRate::with_left_out(line, *leftOut).size();
    }
  }
  // The burst, then one each 6 s.
  EXPECT_EQ(written, 10u + 9u);
  EXPECT_LT(bytes, 3000u);
  // Every packet is told of but those after the last line written.
  EXPECT_GT(counted, 5000u * 54);
}

TEST_F(ServiceLogRateTest, EachKindHasItsOwnBoundAndSaysWhatItLeftOut) {
  auto limiter = Limiter(3, 10s);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(limiter.admit(1), 0u) << "burst line " << i;
  for (int i = 0; i < 50; ++i) EXPECT_FALSE(limiter.admit(1).has_value());
  // Another kind is not silenced by the flood of the first.
  EXPECT_EQ(limiter.admit(2), 0u);

  now_ += 9s;
  EXPECT_FALSE(limiter.admit(1).has_value());
  now_ += 1s;
  EXPECT_EQ(limiter.admit(1), 51u) << "the line written after the flood counts the lines left out";
  EXPECT_FALSE(limiter.admit(1).has_value());
  now_ += 10s;
  EXPECT_EQ(limiter.admit(1), 1u);

  // After a quiet spell the whole burst is there again, and no more.
  now_ += 1h;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(limiter.admit(1), 0u) << "burst line " << i << " after a quiet hour";
  EXPECT_FALSE(limiter.admit(1).has_value());
}

TEST_F(ServiceLogRateTest, TheLineWrittenSaysHowManyLikeItWereLeftOut) {
  EXPECT_EQ(ServiceLogRate::with_left_out(L"Write request for a from b refused", 0),
            L"Write request for a from b refused");
  EXPECT_EQ(ServiceLogRate::with_left_out(L"Write request for a from b refused", 4999),
            L"Write request for a from b refused (4999 more like it left out since the last one logged)");
}

}  // namespace
