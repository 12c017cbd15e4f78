// tolmira-bench-pxe-proxy ends when it is told to, whatever its proxy's
// start-up waits for: here a database server that takes the connection and
// never answers, which the start-up gives up at its connect time-out.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/address.h"
#include "platform/net/socket/tcp.h"
#include "testing/process/child_process.h"
#include "testing/temp_root.h"

namespace {

using tolmira::testing::ChildProcess;
using tolmira::testing::exit_code;

// A database server that accepts connections and never says a word.
class SilentDatabaseServer {
 public:
  std::uint16_t port() const { return listener_.port(); }
  // Whether a client connected within the time (and is then held).
  bool TakeClient(std::chrono::milliseconds limit) {
    tolmira::net::Connection client = listener_.accept(limit, nullptr);
    if (!client.result.ok()) return false;
    clients_.push_back(std::move(client.socket));
    return true;
  }

 private:
  tolmira::net::TcpListener listener_{tolmira::net::kLoopback, 0, 16};
  std::vector<tolmira::net::Socket> clients_;
};

class BenchPxeProxy : public ::testing::Test {
 protected:
  BenchPxeProxy() {
    std::ofstream(dbIni_, std::ios::binary) << "[Database]\r\ntype=POSTGRESQL\r\npath=127.0.0.1:"
                                            << database_.port() << "/tolmira\r\n";
  }

  ChildProcess StartProxy() const {
    return ChildProcess({TOLMIRA_BENCH_PXE_PROXY, dbIni_.string(), "10.0.0.5", "tolmira", "secret"});
  }

  tolmira::testing::TempRoot root_;
  SilentDatabaseServer database_;
  std::filesystem::path dbIni_ = root_.path() / "db.ini";
};

TEST_F(BenchPxeProxy, ASigtermDuringStartUpEndsIt) {
  ChildProcess proxy = StartProxy();
  ASSERT_TRUE(database_.TakeClient(std::chrono::seconds(20))) << "the proxy did not reach its database";
  // SIGKILL, and no exit code, when it has not ended 20 s after SIGTERM.
  EXPECT_EQ(exit_code(proxy.terminate(std::chrono::seconds(20))), 1);
}

TEST_F(BenchPxeProxy, AStartUpAgainstASilentServerEndsAtItsConnectTimeOut) {
  ChildProcess proxy = StartProxy();
  ASSERT_TRUE(database_.TakeClient(std::chrono::seconds(20))) << "the proxy did not reach its database";
  EXPECT_EQ(proxy.read_line(std::chrono::seconds(60)), "listening")
      << "the start-up still waits a minute after it began";
  EXPECT_EQ(exit_code(proxy.terminate(std::chrono::seconds(20))), 0);
}

}  // namespace
