// The end-pause listener against hosts that connect and send nothing, or
// not enough: each connection has a few seconds for its packet, one address
// holds only a few, and a report from another host is still answered; and
// in a process with no descriptor to spare.
// Each loopback address stands for a host of its own.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <thread>
#include <vector>

#include "platform/net/address.h"
#include "platform/net/socket/tcp.h"
#include "protocol/agent/holdvane_packet.h"
#include "services/common/service_log.h"
#include "services/common/service_log_rate.h"
#include "services/ipclient/remote/holdvane_connections.h"
#include "services/ipclient/remote/holdvane_listener.h"
#include "services/ipclient/script/script_pause.h"
#include "services/ipclient/tests/holdvane_fixture.h"
#include "testing/service_log_waiter.h"

namespace {

namespace net = tolmira::net;
using Clock = std::chrono::steady_clock;
using HoldvaneListenerTest = HoldvaneFixture;

// Generous limits for events that come at once or within the few seconds a
// connection has, on a loaded machine.
constexpr net::Milliseconds kConnectLimit{10000};
constexpr net::Milliseconds kCloseLimit{60000};
// A connection's time for a packet in tests where nothing is to be closed
// for time.
constexpr std::chrono::hours kBeyondTheTest{1};

// Whether the listener closed `socket` (end of stream after whatever it
// answered), waiting at most `limit`.
bool ClosedByListener(const net::Socket& socket, net::Milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  std::uint8_t buffer[kHoldvaneReplySize];
  for (;;) {
    const auto left = std::chrono::duration_cast<net::Milliseconds>(deadline - Clock::now());
    const net::IoResult got = net::receive_some(socket, buffer, std::max(left, net::Milliseconds(0)), nullptr);
    if (!got.ok()) return got.status == net::IoStatus::closed || got.status == net::IoStatus::error;
  }
}

bool StillOpen(const net::Socket& socket) {
  std::uint8_t buffer[1];
  return net::receive_some(socket, buffer, net::Milliseconds(0), nullptr).status == net::IoStatus::timeout;
}

// The CPU time that every thread of the process has used.
std::chrono::duration<double> ProcessCpuTime() {
  timespec used{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  return std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
}

// While it lives, the process can open no descriptor: the limit on open
// files comes down to the lowest free descriptor (every one below it is
// open). The old limit comes back at the end.
class DescriptorShortage {
 public:
  DescriptorShortage() {
    EXPECT_EQ(::getrlimit(RLIMIT_NOFILE, &m_before), 0);
    const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    EXPECT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit shortage = m_before;
    shortage.rlim_cur = static_cast<rlim_t>(lowestFree);
    EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &shortage), 0);
  }
  ~DescriptorShortage() { ::setrlimit(RLIMIT_NOFILE, &m_before); }
  DescriptorShortage(const DescriptorShortage&) = delete;
  DescriptorShortage& operator=(const DescriptorShortage&) = delete;

 private:
  rlimit m_before{};
};

// What a connection sends before it falls silent.
TEST_F(HoldvaneListenerTest, ConnectionsThatFallSilentAreClosed) {
  HOLDVANE_PACKET report;
  report.threadId = 1;
  const std::vector<std::uint8_t> whole = EncodeHoldvanePacket(report);
  struct Case {
    const char* what;
    std::size_t bytes;
  };
  const Case cases[] = {
      {"nothing", 0},
      {"part of a packet", 100},
      {"a report, answered", whole.size()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const net::Socket socket = ConnectFrom(0x7F040001, kConnectLimit);
    ASSERT_TRUE(socket.valid());
    ASSERT_TRUE(net::send_all(socket, std::span(whole).first(c.bytes), kConnectLimit, nullptr).ok());
    EXPECT_TRUE(ClosedByListener(socket, kCloseLimit));
  }
}

// Connections beyond an address's share are closed at once; those it holds
// stay.
TEST_F(HoldvaneListenerTest, OneAddressHoldsOnlyAFew) {
  RestartListener(kBeyondTheTest);
  std::vector<net::Socket> held;
  for (std::size_t i = 0; i < kHoldvaneConnectionsPerAddress; ++i) {
    held.push_back(ConnectFrom(0x7F040002, kConnectLimit));
    ASSERT_TRUE(held.back().valid());
  }
  const net::Socket beyond = ConnectFrom(0x7F040002, kConnectLimit);
  ASSERT_TRUE(beyond.valid());
  EXPECT_TRUE(ClosedByListener(beyond, kCloseLimit));
  for (const net::Socket& socket : held) EXPECT_TRUE(StillOpen(socket));

  // Another address has its own share.
  const net::Socket other = ConnectFrom(0x7F040003, kConnectLimit);
  ASSERT_TRUE(other.valid());
  HOLDVANE_PACKET report;
  report.threadId = 1;
  ASSERT_TRUE(net::send_all(other, EncodeHoldvanePacket(report), kConnectLimit, nullptr).ok());
  std::vector<std::uint8_t> reply(kHoldvaneReplySize);
  ASSERT_TRUE(net::receive_exactly(other, reply, kConnectLimit, nullptr).ok());
  EXPECT_EQ(DecodeHoldvaneReplyStatus(reply), kHoldvaneRefused);
}

// A stranger that sends report after report on one connection costs the
// log a burst of lines and then a line now and then, not a line a packet.
TEST_F(HoldvaneListenerTest, RefusalsAreLoggedAtABoundedRate) {
  constexpr int kReports = 200;
  tolmira::testing::LogWaiter log(LOG_COMPONENT_CLIENT_COMMS);
  SetLogComponentId(LOG_COMPONENT_CLIENT_COMMS);
  SetLogHwnd(static_cast<tolmira::window::HWND>(log.handle()));
  const net::Socket socket = ConnectFrom(0x7F040004, kConnectLimit);
  ASSERT_TRUE(socket.valid());
  HOLDVANE_PACKET report;
  report.threadId = 1;
  const std::vector<std::uint8_t> packet = EncodeHoldvanePacket(report);
  std::vector<std::uint8_t> reply(kHoldvaneReplySize);
  for (int i = 0; i < kReports; ++i) {
    ASSERT_TRUE(net::send_all(socket, packet, kConnectLimit, nullptr).ok());
    ASSERT_TRUE(net::receive_exactly(socket, reply, kConnectLimit, nullptr).ok());
    ASSERT_EQ(DecodeHoldvaneReplyStatus(reply), kHoldvaneRefused);
  }
  StopHoldvaneListener();
  const std::size_t lines = log.Count("Holdvane: refused the report for thread 1 from 127.4.0.4");
  EXPECT_GE(lines, 1u);
  EXPECT_LE(lines, ServiceLogRate::kDefaultBound.burst + 2) << "refusals logged of " << kReports;
  SetLogHwnd(nullptr);
}

// 1,000 connections that never send a byte, from 16 addresses, while a
// script waits: the terminal's report, from another address, still ends
// the pause at once. Only the bounds on places make room here.
TEST_F(HoldvaneListenerTest, IdleConnectionsLeaveTheReportAnswered) {
  constexpr int kIdleConnections = 1000;
  constexpr std::uint32_t kStrangers = 16;
  rlimit files{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
  files.rlim_cur = std::max<rlim_t>(files.rlim_cur, std::min<rlim_t>(files.rlim_max, 4096));
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &files), 0);
  ASSERT_GT(files.rlim_cur, static_cast<rlim_t>(kIdleConnections + 200)) << "too few file descriptors";

  tolmira::testing::LogWaiter log(LOG_COMPONENT_CLIENT_COMMS);
  SetLogComponentId(LOG_COMPONENT_CLIENT_COMMS);
  SetLogHwnd(static_cast<tolmira::window::HWND>(log.handle()));
  RestartListener(kBeyondTheTest);

  // The report comes from an address of its own, so it names the paused
  // terminal by its MAC.
  constexpr AgentMac kPausedMac = {0x00, 0x10, 0xA4, 0x12, 0xAB, 0xCD};
  const auto agent = StartAgent("3", "XP", "0010A412ABCD");
  HoldvaneScriptObject object;
  ASSERT_EQ(object.PivoConnect(net::kLoopback, L"0010A412ABCD", nullptr), 0);
  auto paused = Pause(object);

  std::vector<net::Socket> idle;
  const auto connectDeadline = Clock::now() + std::chrono::seconds(60);
  for (int i = 0; i < kIdleConnections; ++i) {
    const auto left = std::chrono::duration_cast<net::Milliseconds>(connectDeadline - Clock::now());
    net::Socket socket = ConnectFrom(0x7F050001 + static_cast<std::uint32_t>(i) % kStrangers,
                                     std::max(left, net::Milliseconds(0)));
    if (socket.valid()) idle.push_back(std::move(socket));
  }
  EXPECT_EQ(idle.size(), static_cast<std::size_t>(kIdleConnections)) << "connections the listener let in";

  const auto sent = Clock::now();
  const auto status = SendReport(0x7F000002, ReportFor(object, kPausedMac));
  const auto answered = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
  std::printf("report answered after %lld ms beside %zu idle connections\n", static_cast<long long>(answered.count()),
              idle.size());
  EXPECT_EQ(status, kHoldvaneTaken);
  if (status != kHoldvaneTaken) object.ShutDown();  // ends the wait that the report did not
  EXPECT_EQ(paused.get(), std::make_pair(PAUSE_SCRIPT_OK, std::wstring()));

  // The strangers cost the log a summary, not a line each.
  StopHoldvaneListener();
  EXPECT_EQ(log.Count("Holdvane"), 1u);
  EXPECT_TRUE(log.Has("Holdvane listener closed connections: 0 sent no whole packet within 3600 seconds, "));
  SetLogHwnd(nullptr);
}

// With no descriptor to spare, the listener rests between its tries to
// accept: for 10 s it costs next to no CPU (trying again and again took 60 %
// of a core), says so in the log at a bounded rate, and the report that
// waits in the backlog meanwhile is answered as soon as descriptors are back.
TEST_F(HoldvaneListenerTest, ShortOfDescriptorsTheListenerRestsAndAnswersWhenTheyAreBack) {
  constexpr auto kShortage = std::chrono::seconds(10);
  // Far above what resting costs, far below what trying again and again costs.
  constexpr std::chrono::duration<double> kMostCpu{0.5};
  constexpr auto kAnswerLimit = std::chrono::seconds(1);
  constexpr const char* kShortLine = "Holdvane listener could not accept a connection (Too many open files)";

  tolmira::testing::LogWaiter log(LOG_COMPONENT_CLIENT_COMMS);
  SetLogComponentId(LOG_COMPONENT_CLIENT_COMMS);
  SetLogHwnd(static_cast<tolmira::window::HWND>(log.handle()));
  const auto agent = StartAgent("3", "XP");
  HoldvaneScriptObject object;
  ASSERT_EQ(object.PivoConnect(net::kLoopback, L"000000000000", nullptr), 0);
  auto paused = Pause(object);
  const std::vector<std::uint8_t> report = EncodeAgentPacket(ReportFor(object), AgentLayout::version3);
  const net::Socket terminal = net::make_tcp_socket();
  ASSERT_TRUE(terminal.valid());

  std::chrono::duration<double> cpu{};
  {
    const DescriptorShortage shortage;
    ASSERT_EQ(::open("/dev/null", O_RDONLY | O_CLOEXEC), -1);
    ASSERT_EQ(errno, EMFILE);
    // The connection waits in the listener's backlog with its report.
    ASSERT_TRUE(net::connect_tcp(terminal, net::kLoopback, HoldvaneListenerPort(), kConnectLimit, nullptr).ok());
    ASSERT_TRUE(net::send_all(terminal, report, kConnectLimit, nullptr).ok());
    // The time measured, not a wait for an event.
    const auto cpuBefore = ProcessCpuTime();
    std::this_thread::sleep_for(kShortage);
    cpu = ProcessCpuTime() - cpuBefore;
    EXPECT_EQ(object.GetState(), IP_OBJ_WAITING);
  }
  const auto freed = Clock::now();
  std::vector<std::uint8_t> reply(kHoldvaneReplySize);
  const bool replied = net::receive_exactly(terminal, reply, kConnectLimit, nullptr).ok();
  const auto answered = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - freed);
  std::printf("%.3f s of CPU in %lld s short of descriptors; report answered %lld ms after they were back\n",
              cpu.count(), static_cast<long long>(kShortage.count()), static_cast<long long>(answered.count()));
  EXPECT_LT(cpu, kMostCpu);
  EXPECT_TRUE(replied);
  EXPECT_LT(answered, kAnswerLimit);
  const auto status = replied ? DecodeHoldvaneReplyStatus(reply) : std::nullopt;
  EXPECT_EQ(status, kHoldvaneTaken);
  if (status != kHoldvaneTaken) object.ShutDown();  // ends the wait that the report did not
  EXPECT_EQ(paused.get(), std::make_pair(PAUSE_SCRIPT_OK, std::wstring()));

  StopHoldvaneListener();
  EXPECT_GE(log.Count(kShortLine), 1u);
  EXPECT_LE(log.Count(kShortLine), ServiceLogRate::kDefaultBound.burst + 2);
  SetLogHwnd(nullptr);
}

}  // namespace
