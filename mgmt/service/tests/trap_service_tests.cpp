// The trap listener and the trap store of the service against real
// senders: snmptrap, a burst of hand-encoded traps, and simulated terminals
// that answer the back-query for their MAC. The traps are read back through
// the management library's RPC client.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "mgmt/commands/MGTRpcClient.h"
#include "mgmt/service/rpc/RpcServing.h"
#include "mgmt/service/trap/HeldTraps.h"
#include "mgmt/service/trap/SenderQueries.h"
#include "mgmt/service/trap/TrapListener.h"
#include "mgmt/service/trap/TrapStore.h"
#include "mgmt/service/trap/TrapWorkers.h"
#include "testing/mgmt/hovlet_fixture.h"
#include "testing/mgmt/TestService.h"
#include "testing/process/eventually.h"
#include "testing/snmp/trap_message.h"
#include "platform/net/address.h"
#include "platform/net/socket/udp.h"

namespace {

using hovlet_testing::Address;
using hovlet_testing::Mac;

constexpr const char* kUnitA = "127.0.0.2";
constexpr const char* kMacA = "00A0C9000002";
constexpr const char* kUnitB = "127.0.0.3";
constexpr const char* kMacB = "00A0C9000003";
constexpr const char* kEnterprise = ".1.3.6.1.4.1.32473.1.1.1";
constexpr auto kStoreWait = std::chrono::seconds(120);

class TrapServiceTest : public hovlet_testing::HovletTest {
 protected:
  TrapServiceTest() {
    StartTermsim({{kUnitA, kMacA, "KLX4100", {}}, {kUnitB, kMacB, "KLX4100", {}}});
    port_ = StartListener();
    MGTRpcManagers managers = HovletManagers();
    managers.StopServer_RPC = nullptr;  // the test's server stops itself
    service_ = std::make_unique<hovlet_testing::RunningService>(managers);
  }

  // snmptrap from `from` to the listener with the trap arguments.
  bool SnmpTrap(const char* from, std::vector<std::string> version, const std::vector<std::string>& trap) {
    std::vector<std::string> argv = {"/usr/bin/snmptrap", "-M", "/dev/null", "-m", ""};
    argv.insert(argv.end(), version.begin(), version.end());
    argv.insert(argv.end(), {"-c", "public", std::string("--clientaddr=") + from, "127.0.0.1:" + std::to_string(port_)});
    argv.insert(argv.end(), trap.begin(), trap.end());
    return hovlet_testing::RunTool(argv);
  }

  bool V1Trap(const char* from, const char* agent, const std::string& generic, const std::string& specific,
              const std::vector<std::string>& bindings = {}) {
    std::vector<std::string> trap = {kEnterprise, agent, generic, specific, "0"};
    trap.insert(trap.end(), bindings.begin(), bindings.end());
    return SnmpTrap(from, {"-v", "1"}, trap);
  }

  static bool AwaitStored(std::uint64_t count) { return ProgramTrapStore()->WaitForSequence(count, kStoreWait); }

  // Every trap of the MAC that GetTrap_RPC hands out, newest first.
  static std::vector<TrapEntry> TrapsOf(const char* mac) {
    std::vector<TrapEntry> entries;
    TrapSearch search;
    TrapEntry entry;
    ErrorStruct err{};
    for (int first = 1; GetTrap_RPC(Mac(mac), &entry, &search, first, &err) == 1; first = 0) entries.push_back(entry);
    EXPECT_EQ(err.code, 0);
    return entries;
  }

  // How many traps may be on their way at once: what the listener's receive
  // buffer holds, counting each queued datagram at kQueuedDatagramBytes (the
  // kernel charges a small datagram its buffer's true size, well under that).
  static std::uint64_t BurstWindow() {
    constexpr std::size_t kQueuedDatagramBytes = 4096;
    return TrapListenerReceiveBuffer() / kQueuedDatagramBytes;
  }

  // An enterprise trap 6/7 of the agent with the code, from the sender.
  int SendTrap(tolmira::net::UdpSocket& sender, const std::array<std::uint8_t, 4>& agent, std::int32_t code) const {
    const std::string message = tolmira::testing::EnterpriseTrapMessage(agent, code);
    return sender.send_to(tolmira::net::kLoopback, port_,
                          std::span(reinterpret_cast<const std::uint8_t*>(message.data()), message.size()));
  }

  // Senders at 127.1.0.1 and on that never answer: each one's socket is
  // bound where the service sends its queries for the sender's MAC, so that
  // a query waits for its time-out instead of being refused at once.
  std::vector<tolmira::net::UdpSocket> SilentSenders(int count) const {
    std::vector<tolmira::net::UdpSocket> sockets(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      const std::array<std::uint8_t, 4> agent = SilentAgent(i);
      const std::uint32_t address = (127u << 24) | (1u << 16) | (std::uint32_t{agent[2]} << 8) | agent[3];
      EXPECT_EQ(sockets[static_cast<std::size_t>(i)].bind(address, sim_->snmp_port()), 0) << i;
    }
    return sockets;
  }
  static std::array<std::uint8_t, 4> SilentAgent(int i) {
    return {127, 1, static_cast<std::uint8_t>(i / 250), static_cast<std::uint8_t>(i % 250 + 1)};
  }

  std::uint16_t port_ = 0;
  std::unique_ptr<hovlet_testing::RunningService> service_;
};

TEST_F(TrapServiceTest, TrapsFromSnmptrapAreStoredAndFoundThroughGetTrap) {
  ASSERT_EQ(Store({"127.255.255.255"}, {}), 1);
  ASSERT_TRUE(V1Trap(kUnitA, kUnitA, "6", "6", {".1.3.6.1.4.1.32473.9.1", "i", "5", ".1.3.6.1.4.1.32473.9.2", "i", "12"}));
  ASSERT_TRUE(SnmpTrap(kUnitB, {"-v", "2c"}, {"", ".1.3.6.1.6.3.1.1.5.1", ".1.3.6.1.4.1.32473.9.1", "i", "7"}));
  ASSERT_TRUE(V1Trap(kUnitA, kUnitA, "6", "7", {".1.3.6.1.4.1.32473.9.1", "i", "33"}));
  ASSERT_TRUE(AwaitStored(3));

  const std::vector<TrapEntry> a = TrapsOf(kMacA);
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ((std::vector<std::int32_t>{a[0].generic, a[0].specific, a[0].extended, a[0].reserved}),
            (std::vector<std::int32_t>{6, 7, 33, 0}));
  EXPECT_EQ((std::vector<std::int32_t>{a[1].generic, a[1].specific, a[1].extended}),
            (std::vector<std::int32_t>{6, 6, 12}));
  EXPECT_EQ(a[0].mac, Mac(kMacA));
  EXPECT_GT(a[0].time, 0);
  const std::vector<TrapEntry> b = TrapsOf(kMacB);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ((std::vector<std::int32_t>{b[0].generic, b[0].specific, b[0].extended}),
            (std::vector<std::int32_t>{0, 0, 0}));  // a cold start carries no code

  std::uint32_t address = 0;
  std::int32_t time = 0;
  ErrorStruct err{};
  ASSERT_EQ(MACtoIP_RPC(Mac(kMacA), &address, &time, &err), 1);
  EXPECT_EQ(address, Address(kUnitA));
}

TEST_F(TrapServiceTest, TrapsThatCannotBeTakenChangeNeitherTableNorStore) {
  ASSERT_TRUE(V1Trap(kUnitA, kUnitA, "0", "0"));  // no parameters stored yet
  ASSERT_TRUE(WaitTrapsDealtWith(1, kStoreWait));
  init_.SNMPQRYTIMEOUT = 300;
  ASSERT_EQ(Store({"127.255.255.255"}, {}), 1);
  ASSERT_TRUE(V1Trap(kUnitA, kUnitA, "4", "0"));          // authentication failure
  ASSERT_TRUE(V1Trap(kUnitA, kUnitB, "6", "6"));          // names another sender
  ASSERT_TRUE(V1Trap(kUnitB, kUnitB, "1", "0"));
  ASSERT_TRUE(WaitTrapsDealtWith(4, kStoreWait));
  EXPECT_EQ(ProgramTrapStore()->Sequence(), 1u);
  EXPECT_TRUE(TrapsOf(kMacA).empty());
  EXPECT_EQ(TrapsOf(kMacB).size(), 1u);

  std::uint32_t address = 0;
  std::int32_t time = 0;
  ErrorStruct err{};
  EXPECT_EQ(MACtoIP_RPC(Mac(kMacA), &address, &time, &err), 0);
  EXPECT_EQ(err.code, 3002);
}

// The traps arrive far faster than the service asks their sender for its
// MAC, so nearly all of them wait in the listener's socket until it reads
// them. The burst is sent in windows that the receive buffer the listener was
// granted can hold: a process that may raise the buffer past
// net.core.rmem_max sends nearly all at once, any other waits for the store
// to catch up before each window. No trap may be lost either way.
TEST_F(TrapServiceTest, ABurstOfTenThousandTrapsIsStoredWhole) {
  ASSERT_EQ(Store({"127.255.255.255"}, {}), 1);
  constexpr int kBurst = 10000;
  const std::uint64_t window = BurstWindow();
  ASSERT_GT(window, 0u);
  tolmira::net::UdpSocket sender;
  ASSERT_EQ(sender.bind(*tolmira::net::parse_ipv4(kUnitA), 0), 0);
  for (int n = 0; n < kBurst; ++n) {
    const std::uint64_t sent = static_cast<std::uint64_t>(n);
    if (sent >= window && ProgramTrapStore()->Sequence() <= sent - window) {
      ASSERT_TRUE(AwaitStored(sent - window + 1)) << ProgramTrapStore()->Sequence() << " stored of " << sent;
    }
    ASSERT_EQ(SendTrap(sender, {127, 0, 0, 2}, n), 0);
  }
  ASSERT_TRUE(AwaitStored(kBurst)) << ProgramTrapStore()->Sequence() << " stored";

  const std::vector<TrapEntry> entries = TrapsOf(kMacA);
  std::set<std::int32_t> codes;
  for (const TrapEntry& entry : entries) codes.insert(entry.extended);
  EXPECT_EQ(entries.size(), static_cast<std::size_t>(kBurst));
  EXPECT_EQ(codes.size(), static_cast<std::size_t>(kBurst));
  EXPECT_EQ(*codes.begin(), 0);
  EXPECT_EQ(*codes.rbegin(), kBurst - 1);
  EXPECT_EQ(ProgramTrapStore()->Sequence(), static_cast<std::uint64_t>(kBurst));
}

// Each sender's traps are stored in the order they were sent, though the
// senders' traps are processed side by side.
TEST_F(TrapServiceTest, TrapsOfOneSenderAreStoredInTheOrderReceived) {
  ASSERT_EQ(Store({"127.255.255.255"}, {}), 1);
  constexpr int kEach = 300;
  ASSERT_GE(BurstWindow(), 2u * kEach);
  tolmira::net::UdpSocket a;
  tolmira::net::UdpSocket b;
  ASSERT_EQ(a.bind(*tolmira::net::parse_ipv4(kUnitA), 0), 0);
  ASSERT_EQ(b.bind(*tolmira::net::parse_ipv4(kUnitB), 0), 0);
  for (int n = 0; n < kEach; ++n) {
    ASSERT_EQ(SendTrap(a, {127, 0, 0, 2}, n), 0);
    ASSERT_EQ(SendTrap(b, {127, 0, 0, 3}, kEach + n), 0);
  }
  ASSERT_TRUE(AwaitStored(2 * kEach)) << ProgramTrapStore()->Sequence() << " stored";

  for (const auto& [mac, first] : {std::pair{kMacA, 0}, std::pair{kMacB, kEach}}) {
    const std::vector<TrapEntry> entries = TrapsOf(mac);
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(kEach)) << mac;
    for (int i = 0; i < kEach; ++i) EXPECT_EQ(entries[i].extended, first + kEach - 1 - i) << mac;  // newest first
  }
}

// A sender that does not answer the query for its MAC holds up its own
// traps only: another sender's trap, taken by another worker, is stored
// while that query still waits for its time-out. The silent sender's trap
// stays held, neither stored nor dropped.
TEST_F(TrapServiceTest, ASenderThatDoesNotAnswerHoldsUpNoOtherSender) {
  constexpr const char* kSilent = "127.0.0.9";
  ASSERT_NE(TrapWorkers::WorkerOf(Address(kSilent)), TrapWorkers::WorkerOf(Address(kUnitB)));
  init_.SNMPQRYTIMEOUT = 4000;
  ASSERT_EQ(Store({"127.255.255.255"}, {}), 1);
  ASSERT_TRUE(V1Trap(kSilent, kSilent, "1", "0"));
  ASSERT_TRUE(V1Trap(kUnitB, kUnitB, "1", "0"));
  ASSERT_TRUE(AwaitStored(1));
  EXPECT_FALSE(WaitTrapsDealtWith(2, std::chrono::milliseconds(0)));  // the silent sender's is still in hand
  EXPECT_EQ(TrapsOf(kMacB).size(), 1u);
  EXPECT_EQ(ProgramTrapStore()->Sequence(), 1u);
}

// A sender that does not answer holds up no other sender of its own worker
// either: the other sender's traps are stored, in the order sent, while the
// query for the silent one still waits for its time-out.
TEST_F(TrapServiceTest, ASenderThatDoesNotAnswerHoldsUpNoOtherSenderOfItsWorker) {
  constexpr const char* kSilent = "127.0.0.18";
  ASSERT_EQ(TrapWorkers::WorkerOf(Address(kSilent)), TrapWorkers::WorkerOf(Address(kUnitA)));
  ASSERT_EQ(Store({"127.255.255.255"}, {}), 1);
  tolmira::net::UdpSocket a;
  tolmira::net::UdpSocket silent;
  ASSERT_EQ(a.bind(*tolmira::net::parse_ipv4(kUnitA), 0), 0);
  // Bound where the query for its MAC goes, so that the query waits for its
  // time-out instead of being refused at once.
  ASSERT_EQ(silent.bind(*tolmira::net::parse_ipv4(kSilent), sim_->snmp_port()), 0);
  ASSERT_EQ(SendTrap(silent, {127, 0, 0, 18}, 0), 0);
  constexpr int kQueued = 20;
  for (int n = 0; n < kQueued; ++n) ASSERT_EQ(SendTrap(a, {127, 0, 0, 2}, n), 0);
  ASSERT_TRUE(AwaitStored(kQueued));
  EXPECT_FALSE(WaitTrapsDealtWith(1 + kQueued, std::chrono::milliseconds(0)));  // the silent sender's is in hand
  const std::vector<TrapEntry> entries = TrapsOf(kMacA);
  ASSERT_EQ(entries.size(), static_cast<std::size_t>(kQueued));
  for (int i = 0; i < kQueued; ++i) EXPECT_EQ(entries[i].extended, kQueued - 1 - i);  // newest first
}

// Many senders that never answer, each sending a trap a second, on every
// worker: their traps are held and each of them is asked again after a
// pause, while a terminal's traps are stored as they come, none lost.
TEST_F(TrapServiceTest, SilentSendersAreAskedAgainAndHoldUpNoTerminal) {
  constexpr int kSilentSenders = 64;
  constexpr int kTerminalTraps = 20;
  init_.SNMPQRYTIMEOUT = 1000;
  ASSERT_EQ(Store({"127.255.255.255"}, {}), 1);

  std::vector<tolmira::net::UdpSocket> silent = SilentSenders(kSilentSenders);
  std::atomic<int> silentSendFailures = 0;
  std::mutex lock;
  std::condition_variable stop;
  bool stopping = false;
  std::thread flood([&] {
    std::unique_lock guard(lock);
    do {
      for (int i = 0; i < kSilentSenders; ++i) {
        if (SendTrap(silent[i], SilentAgent(i), 0) != 0) ++silentSendFailures;
      }
    } while (!stop.wait_for(guard, std::chrono::seconds(1), [&] { return stopping; }));
  });

  // The service has asked each silent sender once: what follows is the
  // steady flood, not the start of the queries.
  std::vector<std::uint8_t> buffer(1500);
  for (int i = 0; i < kSilentSenders; ++i) {
    EXPECT_TRUE(silent[i].receive_from(buffer, tolmira::net::Milliseconds(60000), nullptr).result.ok()) << i;
  }

  tolmira::net::UdpSocket terminal;
  ASSERT_EQ(terminal.bind(*tolmira::net::parse_ipv4(kUnitA), 0), 0);
  for (int n = 0; n < kTerminalTraps; ++n) {
    // A trap every quarter of a second, across several of the flood's rounds.
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_EQ(SendTrap(terminal, {127, 0, 0, 2}, n), 0);
    ASSERT_TRUE(AwaitStored(static_cast<std::uint64_t>(n) + 1)) << n;
    std::this_thread::sleep_until(sent + std::chrono::milliseconds(250));
  }
  // Each silent sender is asked again: its traps were held, not dropped.
  for (int i = 0; i < kSilentSenders; ++i) {
    EXPECT_TRUE(silent[i].receive_from(buffer, tolmira::net::Milliseconds(60000), nullptr).result.ok()) << i;
  }
  {
    const std::lock_guard guard(lock);
    stopping = true;
  }
  stop.notify_all();
  flood.join();

  EXPECT_EQ(silentSendFailures, 0);
  const std::vector<TrapEntry> entries = TrapsOf(kMacA);
  ASSERT_EQ(entries.size(), static_cast<std::size_t>(kTerminalTraps));
  for (int i = 0; i < kTerminalTraps; ++i) EXPECT_EQ(entries[i].extended, kTerminalTraps - 1 - i);  // newest first
  EXPECT_EQ(ProgramTrapStore()->Sequence(), static_cast<std::uint64_t>(kTerminalTraps));
}

// Senders not known to answer take at most the query threads that are not
// kept for senders that answered lately. With more silent senders asking at
// once than there are threads (as spoofed senders would be), a terminal
// that answered before has its next trap stored while the silent senders'
// queries are in hand, before any of them has ended: no further silent
// sender has been asked by then. (When every sender took the next free
// thread in turn, the terminal's query waited for the silent senders'
// time-out.)
TEST_F(TrapServiceTest, SilentSendersLeaveQueryThreadsForATerminalThatAnswers) {
  constexpr std::size_t kForSilent = SenderQueries::kMaxQueries - SenderQueries::kKeptForAnswering;
  constexpr int kSilentSenders = static_cast<int>(SenderQueries::kMaxQueries) + 44;
  init_.SNMPQRYTIMEOUT = 20000;
  ASSERT_EQ(Store({"127.255.255.255"}, {}), 1);
  tolmira::net::UdpSocket terminal;
  ASSERT_EQ(terminal.bind(*tolmira::net::parse_ipv4(kUnitA), 0), 0);
  ASSERT_EQ(SendTrap(terminal, {127, 0, 0, 2}, 0), 0);
  ASSERT_TRUE(AwaitStored(1));

  std::vector<tolmira::net::UdpSocket> silent = SilentSenders(kSilentSenders);
  for (int i = 0; i < kSilentSenders; ++i) ASSERT_EQ(SendTrap(silent[i], SilentAgent(i), 0), 0) << i;
  std::vector<bool> asked(kSilentSenders, false);
  std::vector<std::uint8_t> buffer(1500);
  const auto countAsked = [&] {
    std::size_t count = 0;
    for (int i = 0; i < kSilentSenders; ++i) {
      if (!asked[i]) asked[i] = silent[i].receive_from(buffer, tolmira::net::Milliseconds(0), nullptr).result.ok();
      if (asked[i]) ++count;
    }
    return count;
  };
  ASSERT_TRUE(tolmira::testing::Eventually([&] { return countAsked() >= kForSilent; }, std::chrono::seconds(60)));

  ASSERT_EQ(SendTrap(terminal, {127, 0, 0, 2}, 1), 0);
  ASSERT_TRUE(AwaitStored(2));
  EXPECT_EQ(countAsked(), kForSilent);
  EXPECT_EQ(TrapsOf(kMacA).size(), 2u);
  EXPECT_EQ(ProgramTrapStore()->Sequence(), 2u);
}

// A sender that does not answer keeps its traps held and is asked again
// after a pause: a terminal that could not answer when it sent its traps
// (one that is restarting) has them stored once it answers, all but the
// oldest beyond what one sender may hold, which are dropped.
TEST_F(TrapServiceTest, TheHeldTrapsOfASenderThatAnswersLaterAreStored) {
  constexpr int kBeyond = 5;
  constexpr int kSent = static_cast<int>(HeldTraps::kPerSender) + kBeyond;
  init_.SNMPQRYTIMEOUT = 300;
  ASSERT_EQ(Store({"127.255.255.255"}, {}), 1);
  ASSERT_EQ(sim_->command(std::string("fault ") + kUnitA + " silent").rfind("ok", 0), 0u);
  tolmira::net::UdpSocket a;
  ASSERT_EQ(a.bind(*tolmira::net::parse_ipv4(kUnitA), 0), 0);
  ASSERT_EQ(SendTrap(a, {127, 0, 0, 2}, 0), 0);
  // The unit has let the query for its MAC go unanswered.
  ASSERT_TRUE(tolmira::testing::Eventually([&] { return sim_->counters(kUnitA)["unanswered"] >= 1; },
                                           std::chrono::seconds(60)));
  for (int n = 1; n < kSent; ++n) ASSERT_EQ(SendTrap(a, {127, 0, 0, 2}, n), 0);
  ASSERT_TRUE(WaitTrapsDealtWith(kBeyond, kStoreWait));  // the oldest, dropped
  EXPECT_EQ(ProgramTrapStore()->Sequence(), 0u);

  ASSERT_EQ(sim_->command(std::string("fault ") + kUnitA + " none").rfind("ok", 0), 0u);
  ASSERT_TRUE(AwaitStored(HeldTraps::kPerSender)) << ProgramTrapStore()->Sequence() << " stored";
  const std::vector<TrapEntry> entries = TrapsOf(kMacA);
  ASSERT_EQ(entries.size(), HeldTraps::kPerSender);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].extended, kSent - 1 - static_cast<int>(i)) << i;  // newest first
  }
  EXPECT_TRUE(WaitTrapsDealtWith(kSent, std::chrono::milliseconds(0)));
}

TEST_F(TrapServiceTest, APausedListenerTakesTheWaitingTrapsWhenContinued) {
  ASSERT_EQ(Store({"127.255.255.255"}, {}), 1);
  PauseTrapListener();
  EXPECT_TRUE(TrapListenerPaused());
  ASSERT_TRUE(V1Trap(kUnitA, kUnitA, "1", "0"));
  ContinueTrapListener();
  ASSERT_TRUE(AwaitStored(1));
  EXPECT_EQ(TrapsOf(kMacA).size(), 1u);
}

}  // namespace
