#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "testing/db/db_fixture.h"

namespace tolmira::odbc {
namespace {

class ConcurrentConnectTest : public testing::DbTest {};

// The services' threads each open their own connections, at any time; a
// driver that switches the process locale while it connects must not see
// another connect at the same moment.
TEST_P(ConcurrentConnectTest, ThreadsConnectAtOnce) {
  constexpr int kThreads = 4;
  constexpr int kConnectsEach = 5;
  std::atomic<int> answered = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kConnectsEach; ++i) {
        if (connect()->query_int64(L"SELECT 1") == 1) ++answered;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(answered, kThreads * kConnectsEach);
}

TOLMIRA_DB_TEST_SUITE(ConcurrentConnectTest);

}  // namespace
}  // namespace tolmira::odbc
