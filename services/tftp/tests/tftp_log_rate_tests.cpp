// What strangers make the TFTP server log, bounded: each kind of line they
// can cause (a malformed packet, a write request, a read refused for its
// name, a transfer started for a forged address, a request ignored) is
// written at a bounded rate, and a line written after some were left out
// says how many.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <thread>

#include "platform/tftp/tftp_server.h"
#include "services/common/service_log_rate.h"
#include "services/tftp/tests/tftp_loopback_crowd.h"
#include "services/tftp/tests/tftp_service_fixture.h"
#include "services/tftp/tests/tftp_test_client.h"

namespace {

using namespace tolmira::tftp;
using namespace tftp_test;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const Bytes kJunk{0, 1, 'x'};

std::size_t CountBeginning(const std::vector<std::string>& lines, const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(text, 0) == 0; }));
}

TEST_F(TftpService, EachKindOfLineAStrangerCausesIsLoggedAtABoundedRate) {
  // Three times the burst of lines of each kind, at once.
  constexpr int kEach = 3 * static_cast<int>(ServiceLogRate::kDefaultBound.burst);
  const TftpTestClient stranger(port_, Loopback(2));
  for (int i = 0; i < kEach; ++i) {
    stranger.Send(port_, kJunk);
    stranger.Request({Opcode::wrq, "boot/new.1", "octet", {}});
    stranger.Request({Opcode::rrq, "missing.0", "octet", {}});
  }
  // Forged reads from as many addresses, each a transfer started, and as
  // many from one address, most of them beyond its share.
  const LoopbackCrowd forged(port_, 1);
  for (int i = 0; i < kEach; ++i) {
    forged.Request({CrowdAddress(static_cast<std::uint32_t>(i)), 0}, {Opcode::rrq, "boot/image.1", "octet", {}});
  }
  const auto greedy = RequestFrom(port_, 3, 3, kEach, {Opcode::rrq, "small.txt", "octet", {}});
  ASSERT_TRUE(ReadSmallFileAskingAgain(port_, 4));

  const auto lines = log_.Lines();
  const std::string kinds[] = {
      "Malformed TFTP packet of 3 bytes from 127.0.0.2:",
      "Write request for boot/new.1 from 127.0.0.2:",
      "Read request for missing.0 from 127.0.0.2:",
      "Sending boot/image.1 to 127.1.",
      "Read request for small.txt from 127.0.0.3:",
  };
  for (const std::string& kind : kinds) {
    const std::size_t count = CountBeginning(lines, kind);
    EXPECT_GE(count, 1u) << kind;
    EXPECT_LE(count, ServiceLogRate::kDefaultBound.burst) << kind;
  }
  // The next malformed packet logged says how many like it were left out
  // (at least those of the burst; one is logged each few seconds).
  bool told = false;
  for (int tries = 0; tries < 60 && !told; ++tries) {
    stranger.Send(port_, kJunk);
    told = log_.WaitForContaining("more like it left out since the last one logged", 1s);
  }
  EXPECT_TRUE(told);
}

TEST_F(TftpService, FiveThousandJunkPacketsASecondForAMinuteAddAFewKilobytes) {
  const auto linesBefore = log_.Lines().size();
  const TftpTestClient junk(port_, Loopback(2));
  std::size_t sent = 0;
  // 50 packets each 10 ms, for a minute.
  const auto start = Clock::now();
  for (int step = 1; step <= 6000; ++step) {
    for (int i = 0; i < 50; ++i, ++sent) junk.Send(port_, kJunk);
    std::this_thread::sleep_until(start + step * 10ms);
  }
  ASSERT_TRUE(ReadSmallFileAskingAgain(port_, 4));
  const auto lines = log_.Lines();
  const std::size_t bytes = std::accumulate(lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), lines.end(),
                                            std::size_t{0}, [](std::size_t sum, const std::string& line) {
                                              return sum + line.size() + 1;
                                            });
  EXPECT_EQ(sent, 300000u);
  EXPECT_LT(bytes, 4096u) << lines.size() - linesBefore << " lines";
}

}  // namespace
