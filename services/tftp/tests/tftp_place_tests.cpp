// Transfers keep their places only while they move. Two attacks hold every
// transfer of the server with reads of the boot image from eight addresses,
// four each: one acknowledges a block every 8 s, the other acknowledges the
// first block and then goes silent. Meanwhile a legitimate client (curl, from
// an attacker's address and from another) is served within 3 s at every try,
// and a slow but steady reader (a block a second) reads its file to the end
// through a burst of new requests that are never answered.
#include <gtest/gtest.h>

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

enum class Attack { trickle, silentAfterFirstBlock };

const char* AttackName(Attack attack) {
  return attack == Attack::trickle ? "AckingABlockEvery8s" : "SilentAfterTheFirstBlock";
}
void PrintTo(Attack attack, std::ostream* out) { *out << AttackName(attack); }

// How often a trickling attacker acknowledges a block.
constexpr auto kTrickle = 8s;

// kMaxTransfers reads of the boot image in blocks of 8 bytes from
// 127.0.0.1 to 127.0.0.8, asking for the longest timeout; each acknowledges
// the options, and then one block every kTrickle (a trickle) or the first
// block and nothing more.
class Attacker {
 public:
  Attacker(std::uint16_t port, Attack attack)
      : clients_(RequestFrom(port, 1, kMaxTransfers / kMaxTransfersPerClient, kMaxTransfersPerClient,
                             {Opcode::rrq, "boot/image.1", "octet", {{"blksize", "8"}, {"timeout", "10"}}})) {
    for (const TftpTestClient& client : clients_) {
      const auto oack = client.Receive();
      if (!oack || !DecodeOack(oack->packet)) return;
      ports_.push_back(oack->port);
      client.Send(oack->port, EncodeAck(0));
      if (attack == Attack::silentAfterFirstBlock) {
        if (!IsFirstBlock(client.Receive())) return;
        client.Send(oack->port, EncodeAck(1));
      }
    }
    if (attack == Attack::trickle) trickle_ = std::thread([this] { Trickle(); });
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
  bool holdsEveryPlace() const { return ports_.size() == kMaxTransfers; }

 private:
  // Each client acknowledges its next block every kTrickle, the clients a
  // little apart from each other.
  void Trickle() {
    const auto start = Clock::now();
    const auto apart = kTrickle / static_cast<int>(clients_.size());
    std::unique_lock lock(mutex_);
    for (std::uint16_t block = 1;; ++block) {
      for (std::size_t i = 0; i < clients_.size(); ++i) {
        if (stopped_.wait_until(lock, start + block * kTrickle + static_cast<int>(i) * apart, [this] { return stop_; })) {
          return;
        }
        clients_[i].Send(ports_[i], EncodeAck(block));
      }
    }
  }

  std::vector<TftpTestClient> clients_;
  std::vector<std::uint16_t> ports_;
  std::mutex mutex_;
  std::condition_variable stopped_;
  bool stop_ = false;
  std::thread trickle_;
};

// Reads the boot image in blocks of 20,000 bytes (six blocks, the last one
// empty), acknowledging one block a second; what it received, or nothing
// when the transfer did not run to its end.
std::optional<std::string> ReadSteadily(std::uint16_t port) {
  const TftpTestClient reader(port, Loopback(10));
  reader.Request({Opcode::rrq, "boot/image.1", "octet", {{"blksize", "20000"}}});
  const auto oack = reader.Receive();
  if (!oack || !DecodeOack(oack->packet)) return std::nullopt;
  reader.Send(oack->port, EncodeAck(0));
  std::string received;
  for (std::uint16_t block = 1;; ++block) {
    const auto packet = reader.Receive();
    const auto data = packet ? DecodeData(packet->packet) : std::nullopt;
    if (!data || data->block != block) return std::nullopt;
    received.append(data->payload.begin(), data->payload.end());
    std::this_thread::sleep_for(1s);
    reader.Send(oack->port, EncodeAck(block));
    if (data->payload.size() < 20000) return received;
  }
}

class TftpUnderAttack : public TftpService, public ::testing::WithParamInterface<Attack> {
 protected:
  // curl, from 127.0.0.`address`, with 3 s to read the small file.
  std::pair<int, std::string> ReadWithin3s(std::uint32_t address) const {
    std::filesystem::remove(Out());
    const auto result = RunShell("/usr/bin/curl -sS --max-time 3 --interface 127.0.0." + std::to_string(address) +
                                 " -o " + Out().string() + " " + Url("small.txt"));
    return {result.first, result.first == 0 ? ReadFile(Out()) : result.second};
  }
};

TEST_P(TftpUnderAttack, LegitimateClientsAreServedAndASteadyReaderCompletes) {
  const Attacker attacker(port_, GetParam());
  ASSERT_TRUE(attacker.holdsEveryPlace());
  auto reader = std::async(std::launch::async, [this] { return ReadSteadily(port_); });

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
                         ::testing::Values(Attack::trickle, Attack::silentAfterFirstBlock),
                         [](const ::testing::TestParamInfo<Attack>& info) { return AttackName(info.param); });

}  // namespace
