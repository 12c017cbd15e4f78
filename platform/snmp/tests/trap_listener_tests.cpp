/*
 * Tests the trap listener against real net-snmp senders: each test opens a listener on a free
 * loopback port, and the snmptrap and snmpinform command-line tools send to it. The tests cover
 * decoding a v1 trap and converting v2c notifications, answering informs, ending waits by stop or
 * timeout, dropping traps once the queue is full, the socket's receive buffer size, and choosing
 * the port from the environment setting. Every wait for a sent trap is bounded by kArrival, so a
 * lost datagram fails the test instead of hanging it.
 */
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/snmp/mgmt_api.h"
#include "platform/snmp/trap_listener.h"
#include "platform/snmp/tests/snmpd_peer.h"
#include "testing/termsim/process/piped_child.h"

namespace tolmira::snmp {
namespace {

using namespace std::chrono_literals;

// This also bounds how long a command-line tool may run in run_tool.
constexpr auto kArrival = 20s;  // bound of every wait for a trap that was sent
// The enterprise OID the v1 test sends, which the v2 tests expect back after conversion; kTrapId
// and kResult are the names of the two bindings the tools send.
const Oid kEnterprise = {1, 3, 6, 1, 4, 1, 32473, 1, 1, 1};
const Oid kTrapId = {1, 3, 6, 1, 4, 1, 32473, 1, 1, 1, 4, 2, 0};
const Oid kResult = {1, 3, 6, 1, 4, 1, 32473, 1, 1, 1, 4, 12, 0};

// Runs one of net-snmp's command-line tools to its end: its exit code.
int run_tool(std::vector<std::string> argv) {
  // The options go right after argv[0] so the tool loads no MIB files, which means every OID on
  // its command line must be numeric.
  argv.insert(argv.begin() + 1, {"-M", "/dev/null", "-m", ""});
  tolmira::testing::ChildProcess tool(argv);
  const auto status = tool.wait(kArrival);
  // The result is -1 when the tool did not end within kArrival or ended by a signal rather than by
  // exit.
  return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

std::unique_ptr<TrapListener> listen(TrapListenOptions options = {}) {
  options.address = "127.0.0.1";
  // Port 0 asks for any free port, unless the caller chose a port; this also keeps the
  // TOLMIRA_SNMP_TRAP_PORT setting from being read.
  if (!options.port) options.port = 0;
  auto result = SnmpMgrTrapListen(options);
  // EXPECT rather than ASSERT, since gtest's ASSERT only works in void functions; callers check
  // the listener with ASSERT_TRUE.
  EXPECT_EQ(result.error, 0);
  return std::move(result.listener);
}

std::optional<Trap> next_trap(TrapListener& listener) {
  // A timeout or stop yields no trap, so the caller's ASSERT_TRUE fails rather than reading an
  // empty queue.
  if (listener.wait(kArrival) != TrapListener::Wait::TrapReady) return std::nullopt;
  return SnmpMgrGetTrap(listener);
}

std::string receiver(const TrapListener& listener) { return "127.0.0.1:" + std::to_string(listener.port()); }

TEST(TrapListener, DecodesAVersionOneTrap) {
  auto listener = listen();
  ASSERT_TRUE(listener);
  ASSERT_EQ(run_tool({"/usr/bin/snmptrap", "-v", "1", "-c", "traps", receiver(*listener), ".1.3.6.1.4.1.32473.1.1.1",
                      "127.0.0.5", "6", "5", "1234", ".1.3.6.1.4.1.32473.1.1.1.4.2.0", "s", "DLF2.0.0.5",
                      ".1.3.6.1.4.1.32473.1.1.1.4.12.0", "i", "0"}),
            0);
  const auto trap = next_trap(*listener);
  ASSERT_TRUE(trap);
  EXPECT_EQ(trap->version, 1);
  EXPECT_EQ(trap->enterprise, kEnterprise);
  EXPECT_EQ(trap->agentAddress, (IpAddress{{127, 0, 0, 5}}));
  EXPECT_EQ(trap->source, (IpAddress{{127, 0, 0, 1}}));
  EXPECT_EQ(trap->genericTrap, kEnterpriseSpecific);
  EXPECT_EQ(trap->specificTrap, 5);
  EXPECT_EQ(trap->timeStamp, 1234u);
  EXPECT_EQ(trap->community, "traps");
  EXPECT_EQ(trap->bindings, (VarBindList{{kTrapId, OctetString("DLF2.0.0.5")}, {kResult, std::int32_t{0}}}));
  EXPECT_FALSE(SnmpMgrGetTrap(*listener));  // the API's "no traps"
}

TEST(TrapListener, ConvertsVersionTwoNotificationsAndAcknowledgesInforms) {
  auto listener = listen();
  ASSERT_TRUE(listener);
  // A standard cold start, then an enterprise trap as a v1 origin numbers it.
  ASSERT_EQ(run_tool({"/usr/bin/snmptrap", "-v", "2c", "-c", "public", receiver(*listener), "77",
                      ".1.3.6.1.6.3.1.1.5.1"}),
            0);
  // snmpinform ends with 0 only when the receiver acknowledged it.
  ASSERT_EQ(run_tool({"/usr/bin/snmpinform", "-v", "2c", "-c", "public", "-t", "5", "-r", "0", receiver(*listener),
                      "88", ".1.3.6.1.4.1.32473.1.1.1.0.6", ".1.3.6.1.4.1.32473.1.1.1.4.2.0", "s", "ULF0.0.0.5",
                      ".1.3.6.1.4.1.32473.1.1.1.4.12.0", "i", "12"}),
            0);

  // Both tools have finished before anything is read, so the queue holds the cold start first. Its
  // up-time argument 77 becomes the time stamp, and without snmpTrapAddress.0 the agent address is
  // the sender's.
  const auto cold = next_trap(*listener);
  ASSERT_TRUE(cold);
  EXPECT_EQ(cold->version, 2);
  EXPECT_EQ(cold->genericTrap, kColdStart);
  EXPECT_EQ(cold->specificTrap, 0);
  EXPECT_EQ(cold->timeStamp, 77u);
  EXPECT_EQ(cold->agentAddress, (IpAddress{{127, 0, 0, 1}}));

  // The inform's trap OID ends in .0.6, so the specific number is 6 and the enterprise is the OID
  // without ".0.6".
  const auto enterprise = next_trap(*listener);
  ASSERT_TRUE(enterprise);
  EXPECT_EQ(enterprise->genericTrap, kEnterpriseSpecific);
  EXPECT_EQ(enterprise->specificTrap, 6);
  EXPECT_EQ(enterprise->enterprise, kEnterprise);
  EXPECT_EQ(enterprise->bindings, (VarBindList{{kTrapId, OctetString("ULF0.0.0.5")}, {kResult, std::int32_t{12}}}));
}

TEST(TrapListener, StopEndsAWaitingReceiverPromptly) {
  auto listener = listen();
  ASSERT_TRUE(listener);
  // It does not matter whether stop() runs before or after this thread starts waiting: wait checks
  // the stopped flag in its predicate, so either way it returns Stopped and get() cannot hang for
  // the hour.
  auto waiting = std::async(std::launch::async, [&] { return listener->wait(std::chrono::hours(1)); });
  listener->stop();
  EXPECT_EQ(waiting.get(), TrapListener::Wait::Stopped);
  // Stopping is permanent, so later waits return at once.
  EXPECT_EQ(listener->wait(1h), TrapListener::Wait::Stopped);
}

TEST(TrapListener, WaitWithoutTrapsTimesOut) {
  auto listener = listen();
  ASSERT_TRUE(listener);
  // No trap was sent, so the only way out of the 10 ms wait is a timeout.
  EXPECT_EQ(listener->wait(10ms), TrapListener::Wait::TimedOut);
}

TEST(TrapListener, FullQueueDropsAndCounts) {
  TrapListenOptions options;
  // With room for one trap, the first trap is kept and the second is dropped.
  options.queueLimit = 1;
  auto listener = listen(options);
  ASSERT_TRUE(listener);
  for (const char* specific : {"1", "2"}) {
    ASSERT_EQ(run_tool({"/usr/bin/snmptrap", "-v", "1", "-c", "public", receiver(*listener),
                        ".1.3.6.1.4.1.32473.1.1.1", "127.0.0.5", "6", specific, "1"}),
              0);
  }
  // The second trap is dropped once it has been read; wait for that.
  const auto deadline = std::chrono::steady_clock::now() + kArrival;
  // The listener reads in its own thread, so the test polls every 5 ms, for at most kArrival,
  // until the drop shows.
  while (listener->dropped() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(listener->dropped(), 1u);
  // The trap still queued is the first one, since the second found the queue full.
  const auto kept = SnmpMgrGetTrap(*listener);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->specificTrap, 1);
}

TEST(TrapListener, ReceiveBufferIsAsLargeAsAskedWithinTheSystemLimit) {
  std::size_t system_limit = 0;  // a privileged process may go beyond it
  // If the file cannot be read, system_limit stays 0, and the check below then holds for any size.
  std::ifstream("/proc/sys/net/core/rmem_max") >> system_limit;
  for (const std::size_t wanted : {std::size_t{256} * 1024, std::size_t{4} * 1024 * 1024}) {
    TrapListenOptions options;
    options.receiveBuffer = wanted;
    auto listener = listen(options);
    ASSERT_TRUE(listener);
    // EXPECT_GE rather than EQ, because the size the kernel reports may exceed the size requested.
    EXPECT_GE(listener->receive_buffer(), std::min(wanted, system_limit)) << wanted;
  }
}

TEST(TrapListener, PortComesFromTheSettingAndATakenPortFails) {
  const std::uint16_t port = test::free_udp_port();
  // The setting is read only because options.port is left empty, and it is unset right away so
  // that later listeners are not affected.
  setenv("TOLMIRA_SNMP_TRAP_PORT", std::to_string(port).c_str(), 1);
  TrapListenOptions options;
  options.address = "127.0.0.1";
  auto first = SnmpMgrTrapListen(options);
  unsetenv("TOLMIRA_SNMP_TRAP_PORT");
  ASSERT_TRUE(first.listener);
  EXPECT_EQ(first.listener->port(), port);

  // The first listener still holds the port, so opening it again fails with kErrorTrapListen.
  options.port = port;
  const auto second = SnmpMgrTrapListen(options);
  EXPECT_FALSE(second.listener);
  EXPECT_EQ(second.error, kErrorTrapListen);
}

}  // namespace
}  // namespace tolmira::snmp
