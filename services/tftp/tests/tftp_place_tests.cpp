// Transfers keep their places, and a few addresses cannot take them all.
// Three attacks hold transfers of the boot image from eight addresses, four
// each: one acknowledges a block every 8 s, one a block a second, the last
// acknowledges the first block and then goes silent. Meanwhile a legitimate
// client (curl, from an attacker's address and from another) is served
// within 3 s at every try, and a slow but steady reader (a block a second)
// reads its file to the end through a burst of new requests that are never
// answered. A reader that loses packets keeps its transfer through a flood of
// forged requests, from its own address and from others.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/tftp/tftp_server.h"
#include "services/tftp/tests/tftp_service_fixture.h"
#include "services/tftp/tests/tftp_test_client.h"

namespace {

using namespace tolmira::tftp;
using namespace tftp_test;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

enum class Attack { trickle, blockASecond, silentAfterFirstBlock };

const char* AttackName(Attack attack) {
  switch (attack) {
    case Attack::trickle: return "AckingABlockEvery8s";
    case Attack::blockASecond: return "AckingABlockASecond";
    case Attack::silentAfterFirstBlock: return "SilentAfterTheFirstBlock";
  }
  return "";
}
void PrintTo(Attack attack, std::ostream* out) { *out << AttackName(attack); }

// The attackers' addresses, 127.0.0.1 to 127.0.0.8, and their reads each.
constexpr std::uint32_t kAttackAddresses = 8;
constexpr std::size_t kReadsPerAttacker = 4;
// Blocks of 8 bytes, and the longest timeout.
const Options kAttackOptions = {{"blksize", "8"}, {"timeout", "10"}};

// kAttackAddresses * kReadsPerAttacker reads of the boot image in blocks of
// 8 bytes, asking for the longest timeout; each acknowledges the options,
// and then one block every 8 s (a trickle) or every second, or the first
// block and nothing more.
class Attacker {
 public:
  Attacker(std::uint16_t port, Attack attack)
      : clients_(RequestFrom(port, 1, kAttackAddresses, kReadsPerAttacker,
                             {Opcode::rrq, "boot/image.1", "octet", kAttackOptions})),
        every_(attack == Attack::trickle ? 8s : 1s) {
    for (const TftpTestClient& client : clients_) {
      const auto oack = ReceiveOptionsGranted(client, kAttackOptions);
      if (!oack) return;
      ports_.push_back(oack->port);
      client.Send(oack->port, EncodeAck(0));
      if (attack == Attack::silentAfterFirstBlock) {
        if (!ReceiveBlock(client, oack->port, 1)) return;
        client.Send(oack->port, EncodeAck(1));
      }
    }
    if (attack != Attack::silentAfterFirstBlock) trickle_ = std::thread([this] { Trickle(); });
  }
  ~Attacker() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    stopped_.notify_all();
    if (trickle_.joinable()) trickle_.join();
  }

  // Whether every read got its transfer.
  bool holdsItsTransfers() const { return ports_.size() == clients_.size(); }

 private:
  // Each client acknowledges its next block every `every_`, the clients a
  // little apart from each other.
  void Trickle() {
    const auto start = Clock::now();
    const auto apart = every_ / static_cast<int>(clients_.size());
    std::unique_lock lock(mutex_);
    for (std::uint16_t block = 1;; ++block) {
      for (std::size_t i = 0; i < clients_.size(); ++i) {
        if (stopped_.wait_until(lock, start + block * every_ + static_cast<int>(i) * apart, [this] { return stop_; })) {
          return;
        }
        clients_[i].Send(ports_[i], EncodeAck(block));
      }
    }
  }

  std::vector<TftpTestClient> clients_;
  std::vector<std::uint16_t> ports_;
  const Clock::duration every_;
  std::mutex mutex_;
  std::condition_variable stopped_;
  bool stop_ = false;
  std::thread trickle_;
};

// Read requests forged from 127.0.0.`first` to 127.0.0.`last` in turn, each
// address from several ports, about 100 a second; they are never answered.
class Flood {
 public:
  Flood(std::uint16_t port, std::uint32_t first, std::uint32_t last) {
    for (std::uint32_t address = first; address <= last; ++address) {
      for (int i = 0; i < 4; ++i) senders_.emplace_back(port, Loopback(address));
    }
    sending_ = std::thread([this] {
      for (std::size_t next = 0; !stop_.load(); ++next) {
        senders_[next % senders_.size()].Request({Opcode::rrq, "boot/image.1", "octet", {}});
        std::this_thread::sleep_for(10ms);
      }
    });
  }
  ~Flood() {
    stop_ = true;
    sending_.join();
  }

 private:
  std::vector<TftpTestClient> senders_;
  std::atomic<bool> stop_{false};
  std::thread sending_;
};

TEST_F(TftpService, ATransferThatLosesPacketsKeepsItsPlaceThroughAFloodOfRequests) {
  // The reader (127.0.0.5, a timeout of 1 s) loses three packets: block 10
  // and its first resend, then block 40; it answers a block only when it
  // comes again, after the timeout. Meanwhile requests are forged from its
  // own address and from fifteen others.
  const TftpTestClient reader(port_, Loopback(5));
  const Options asked = {{"blksize", "1000"}, {"timeout", "1"}};
  reader.Request({Opcode::rrq, "boot/image.1", "octet", asked});
  const auto oack = ReceiveOptionsGranted(reader, asked);
  ASSERT_TRUE(oack.has_value());
  reader.Send(oack->port, EncodeAck(0));
  const Flood flood(port_, 5, 20);
  const LosingRead read = ReadLosing(reader, oack->port, 1000, {10, 10, 40});
  EXPECT_EQ(read.fault, "");
  EXPECT_EQ(read.received, Image());
}

TEST_F(TftpService, EveryClientOfABootStormIsServedAtItsFirstRequest) {
  // Many boot clients ask for the boot image at once, each of 32 addresses
  // with a full share; all are answered at their first request, and read
  // the image side by side.
  // Like boot clients, they pass over what comes from elsewhere: another
  // test's server may still be sending to the port one of them now holds.
  constexpr std::uint32_t kAddresses = 32;
  const Options asked = {{"blksize", "1468"}};
  const auto clients =
      RequestFrom(port_, 1, kAddresses, kMaxTransfersPerClient, {Opcode::rrq, "boot/image.1", "octet", asked});
  std::vector<std::uint16_t> ports;
  for (const TftpTestClient& client : clients) {
    const auto oack = ReceiveOptionsGranted(client, asked);
    ASSERT_TRUE(oack.has_value()) << "client " << ports.size() << " got no answer granting its options";
    ports.push_back(oack->port);
    client.Send(oack->port, EncodeAck(0));
  }
  std::vector<std::string> received(clients.size());
  for (std::uint16_t block = 1; block <= kImageSize / 1468 + 1; ++block) {
    for (std::size_t i = 0; i < clients.size(); ++i) {
      const auto data = ReceiveBlock(clients[i], ports[i], block);
      ASSERT_TRUE(data.has_value()) << "client " << i << ", block " << block;
      received[i].append(data->payload.begin(), data->payload.end());
      clients[i].Send(ports[i], EncodeAck(block));
    }
  }
  for (std::size_t i = 0; i < clients.size(); ++i) EXPECT_TRUE(received[i] == Image()) << "client " << i;
}

class TftpUnderAttack : public TftpService, public ::testing::WithParamInterface<Attack> {};

TEST_P(TftpUnderAttack, LegitimateClientsAreServedAndASteadyReaderCompletes) {
  const Attacker attacker(port_, GetParam());
  ASSERT_TRUE(attacker.holdsItsTransfers());
  // Six blocks, the last one empty, one a second.
  auto reader = std::async(std::launch::async, [this] { return ReadSteadily(port_, 10, 20000, 1s); });

  // A try a second, from an attacker's address and from another.
  const auto start = Clock::now();
  for (int attempt = 0; attempt < 4; ++attempt) {
    std::this_thread::sleep_until(start + attempt * 1s);
    const std::uint32_t address = attempt % 2 == 0 ? 9 : 1;
    const auto [status, text] = ReadWithin3s(address);
    EXPECT_EQ(status, 0) << "try " << attempt << " from 127.0.0." << address << ": " << text;
    EXPECT_EQ(text, "line1\nline2\r\n") << "try " << attempt;
  }

  // A burst of requests that are never answered takes the attackers'
  // places, not the steady reader's.
  const auto burst = RequestFrom(port_, 11, 18, kMaxTransfersPerClient, {Opcode::rrq, "boot/image.1", "octet", {}});
  const auto read = reader.get();
  ASSERT_TRUE(read.has_value()) << "the steady reader was refused or lost its transfer";
  EXPECT_EQ(*read, Image());
}

INSTANTIATE_TEST_SUITE_P(Attacks, TftpUnderAttack,
                         ::testing::Values(Attack::trickle, Attack::blockASecond, Attack::silentAfterFirstBlock),
                         [](const ::testing::TestParamInfo<Attack>& info) { return AttackName(info.param); });

}  // namespace
