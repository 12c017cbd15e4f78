// Every place of the server taken by crowds of clients from many addresses
// (each of them with its full share): readers far slower than a firmware,
// within their first seconds, and read requests forged from thousands of
// addresses. New clients are served at their first request (curl within
// 3 s, and clients that count whether their first request was answered),
// slow but steady readers read their file to the end, a reader that loses
// packets keeps its transfer, and netascii reads of every place hold about a
// block each. The places are those the limit of open files allows: 384
// under a limit of 1,024, 4,096 under one of 8,448.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <queue>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "platform/tftp/tftp_server.h"
#include "services/tftp/tests/tftp_loopback_crowd.h"
#include "services/tftp/tests/tftp_service_fixture.h"
#include "services/tftp/tests/tftp_test_client.h"

namespace {

using namespace tolmira::tftp;
using namespace tftp_test;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Readers of the boot image, kMaxTransfersPerClient from each of
// `addresses` crowd addresses, in blocks of 8 bytes at the default
// time-out: each acknowledges the options at once and then each block
// `every` after it came, far slower than a firmware.
class SlowReaders {
 public:
  SlowReaders(std::uint16_t port, std::uint32_t addresses, Clock::duration every)
      : crowd_(port, kMaxTransfersPerClient), every_(every) {
    for (std::uint32_t address = 0; address < addresses; ++address) {
      for (std::size_t socket = 0; socket < kMaxTransfersPerClient; ++socket) {
        const CrowdClient client{CrowdAddress(address), socket};
        readers_[Key(client)] = Reader{};
        crowd_.Request(client, {Opcode::rrq, "boot/image.1", "octet", {{"blksize", "8"}}});
      }
    }
    reading_ = std::thread([this] { Read(); });
  }
  ~SlowReaders() {
    stop_ = true;
    reading_.join();
  }

  // Waits until `count` readers have acknowledged `block` (0: the options);
  // false when they have not within a few minutes.
  bool WaitUntilAcknowledged(std::uint16_t block, std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 3min, [&] {
      return std::count_if(readers_.begin(), readers_.end(), [&](const auto& reader) {
               return reader.second.acknowledged >= block;
             }) >= static_cast<std::ptrdiff_t>(count);
    });
  }

 private:
  struct Reader {
    std::uint16_t port = 0;
    int acknowledged = -1;  // the last block acknowledged, -1 none
    int due = -1;           // the last block whose acknowledgement is due
  };
  struct Due {
    Clock::time_point at;
    CrowdClient client;
    std::uint16_t block;
    bool operator>(const Due& other) const { return at > other.at; }
  };

  static std::uint64_t Key(const CrowdClient& client) {
    return static_cast<std::uint64_t>(client.address) << 8 | client.socket;
  }

  void Read() {
    std::priority_queue<Due, std::vector<Due>, std::greater<>> dues;
    while (!stop_) {
      const auto now = Clock::now();
      while (!dues.empty() && dues.top().at <= now) {
        const Due due = dues.top();
        dues.pop();
        std::lock_guard lock(mutex_);
        Reader& reader = readers_[Key(due.client)];
        crowd_.Send(due.client, reader.port, EncodeAck(due.block));
        reader.acknowledged = due.block;
        changed_.notify_all();
      }
      const auto wait = dues.empty() ? 100ms : std::chrono::ceil<std::chrono::milliseconds>(dues.top().at - now);
      const auto datagram = crowd_.Receive(std::clamp<tolmira::net::Milliseconds>(wait, 0ms, 100ms));
      if (!datagram) continue;
      std::lock_guard lock(mutex_);
      const auto found = readers_.find(Key(datagram->to));
      if (found == readers_.end()) continue;
      Reader& reader = found->second;
      if (DecodeOack(datagram->packet) && reader.due < 0) {
        reader.port = datagram->from;
        reader.due = 0;
        dues.push({Clock::now(), datagram->to, 0});
      } else if (const auto data = DecodeData(datagram->packet); data && data->block > reader.due) {
        reader.due = data->block;
        dues.push({Clock::now() + every_, datagram->to, data->block});
      }
    }
  }

  LoopbackCrowd crowd_;
  const Clock::duration every_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::uint64_t, Reader> readers_;
  std::atomic<bool> stop_{false};
  std::thread reading_;
};

// Requests forged from 4,096 crowd addresses in turn (from 127.2.0.1 on),
// never answered: first `first` at once, then up to `perSecond` while it
// lives, as fast as the server answers them (at most kInFlight waiting for
// their first answer), so that the server's queue of requests stays short
// and a client's request is not lost in it.
class ForgedFlood {
 public:
  ForgedFlood(std::uint16_t port, std::size_t first, std::size_t perSecond,
              Request request = {Opcode::rrq, "boot/image.1", "octet", {}})
      : crowd_(port, 1), request_(std::move(request)) {
    for (std::size_t i = 0; i < first; ++i) Forge();
    if (perSecond == 0) return;
    sending_ = std::thread([this, perSecond] {
      const auto start = Clock::now();
      std::size_t inFlight = 0;
      for (std::size_t sent = 1; !stop_;) {
        if (inFlight < kInFlight && Clock::now() >= start + sent * 1s / perSecond) {
          Forge();
          ++sent;
          ++inFlight;
        } else if (crowd_.Receive(1ms) && inFlight > 0) {
          --inFlight;
        }
      }
    });
  }
  ~ForgedFlood() {
    stop_ = true;
    if (sending_.joinable()) sending_.join();
  }

 private:
  static constexpr std::uint32_t kAddresses = 4096;
  static constexpr std::size_t kInFlight = 32;

  void Forge() { crowd_.Request({CrowdAddress(0x10000 + next_++ % kAddresses), 0}, request_); }

  LoopbackCrowd crowd_;
  const Request request_;
  std::uint32_t next_ = 0;
  std::atomic<bool> stop_{false};
  std::thread sending_;
};

// The service under a limit of open files, soft and hard, set before it
// starts, and so with the places that limit allows.
class TftpUnderFileLimit : public TftpService {
 protected:
  void StartUnder(std::uint64_t files, std::size_t places) {
    if (!LimitOpenFiles(files)) GTEST_SKIP() << "the system keeps this process below " << files << " open files";
    TftpService::SetUp();
    ASSERT_TRUE(log_.WaitForContaining("(" + std::to_string(places) + " transfers at a time)", 0ms))
        << "the server does not have the places this test takes";
  }
};

struct Places {
  const char* name;
  std::uint64_t files;
  std::size_t places;
  std::uint32_t crowdAddresses;  // of slow readers, each with its full share
};
void PrintTo(const Places& places, std::ostream* out) { *out << places.name; }

class TftpCrowds : public TftpUnderFileLimit, public ::testing::WithParamInterface<Places> {
 protected:
  void SetUp() override { StartUnder(GetParam().files, GetParam().places); }
};

// The default limit of many systems.
class TftpUnder1024Files : public TftpUnderFileLimit {
 protected:
  static constexpr std::size_t kPlaces = 384;
  void SetUp() override { StartUnder(1024, kPlaces); }
};

// Every place the server has.
class TftpWith4096Places : public TftpUnderFileLimit {
 protected:
  static constexpr std::size_t kPlaces = kMaxTransfers;
  void SetUp() override { StartUnder(2 * kMaxTransfers + 256, kPlaces); }
};

TEST_P(TftpCrowds, SlowReadersOfEveryPlaceGiveWayToNewClientsInTheirFirstSecondsAndSteadyReadersComplete) {
  const auto start = Clock::now();
  SlowReaders readers(port_, GetParam().crowdAddresses, 5s);
  // Every place held by a reader that has acknowledged its first block,
  // 5 s after it came; new clients come 8 s after the readers.
  ASSERT_TRUE(readers.WaitUntilAcknowledged(1, GetParam().places)) << "the readers do not hold every place";
  std::this_thread::sleep_until(start + 8s);

  // Readers of a block every 50 and every 100 ms, from new addresses; curl
  // from others.
  std::vector<std::future<std::optional<std::string>>> steady;
  for (const auto& [address, pace] : {std::pair{10u, 50ms}, std::pair{11u, 100ms}}) {
    steady.push_back(std::async(std::launch::async, [this, address, pace] {
      return ReadSteadily(port_, address, 512, pace);
    }));
  }
  for (std::uint32_t attempt = 0; attempt < 5; ++attempt) {
    const auto [status, text] = ReadWithin3s(20 + attempt);
    EXPECT_EQ(status, 0) << "try " << attempt << ": " << text;
    EXPECT_EQ(text, "line1\nline2\r\n") << "try " << attempt;
  }
  // A burst of forged requests, as many as there are places, from
  // thousands of addresses: they take the slow readers' places, not the
  // steady readers'.
  { const ForgedFlood burst(port_, GetParam().places, 0); }
  for (std::size_t i = 0; i < steady.size(); ++i) {
    const auto read = steady[i].get();
    ASSERT_TRUE(read.has_value()) << "steady reader " << i << " was refused or lost its transfer";
    EXPECT_EQ(*read, Image()) << "steady reader " << i;
  }
}

// Under a limit of 1,024 files, more readers than places ask at once.
INSTANTIATE_TEST_SUITE_P(Limits, TftpCrowds,
                         ::testing::Values(Places{"Files1024", 1024, 384, 64}, Places{"Files8448", 8448, 4096, 512}),
                         [](const ::testing::TestParamInfo<Places>& info) { return std::string(info.param.name); });

TEST_F(TftpWith4096Places, NetasciiTransfersOfEveryPlaceHoldAboutABlockEach) {
  // A text file of many lines, read in netascii by forged requests that
  // take every place but one; the last place serves a client, once all
  // the others have started (and sent their first block).
  std::string text;
  while (text.size() < 1'000'000) text += "a line of the boot menu\n";
  std::ofstream(Root() / "menu.txt", std::ios::binary) << text;
  const std::size_t before = HeapBytesInUse();
  const ForgedFlood readers(port_, kPlaces - 1, 0, {Opcode::rrq, "menu.txt", "netascii", {}});
  ASSERT_TRUE(ReadSmallFileAskingAgain(port_, 3));
  // 64 MiB for the 4,096 transfers.
  const std::size_t held = HeapBytesInUse() - before;
  EXPECT_LT(held, std::size_t{64} << 20) << held / kPlaces << " bytes a transfer";
}

TEST_F(TftpUnder1024Files, NewClientsAreServedAtTheirFirstRequestThroughAForgedFlood) {
  // Every place taken at once, then up to a request forged a millisecond,
  // from 4,096 addresses: every transfer is younger than its first time-out.
  const ForgedFlood flood(port_, kPlaces, 1000);
  int served = 0;
  for (std::uint32_t client = 0; client < 6; ++client) {
    // One request, never sent again: answered or not.
    const TftpTestClient once(port_, Loopback(30 + client));
    once.Request({Opcode::rrq, "small.txt", "octet", {}});
    const auto data = once.Receive();
    if (!IsFirstBlock(data)) continue;
    ++served;
    once.Send(data->port, EncodeAck(1));
  }
  EXPECT_EQ(served, 6);
}

TEST_F(TftpUnder1024Files, AReaderThatLosesPacketsKeepsItsPlaceWhileForgedRequestsTakeEveryOther) {
  // Readers that lose blocks, each lost one sent again after the timeout
  // they asked for (the default when none): the short one with a block lost
  // twice in a row, the longest one twice; and readers that lose the
  // acknowledgement of their first block, before their pace has built a
  // reserve: once at a timeout of 3 or 5 s, twice at the default.
  struct Case {
    const char* timeout;
    std::multiset<std::uint16_t> lost;
  };
  const Case cases[] = {{"1", {10, 10, 40}}, {"10", {10, 40}}, {"3", {1}}, {"5", {1}}, {nullptr, {1, 1}}};
  const ForgedFlood flood(port_, kPlaces, 1000);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("timeout ") + (c.timeout ? c.timeout : "default"));
    const TftpTestClient reader(port_, Loopback(5));
    Options asked = {{"blksize", "1000"}};
    if (c.timeout) asked.push_back({"timeout", c.timeout});
    reader.Request({Opcode::rrq, "boot/image.1", "octet", asked});
    const auto oack = ReceiveOptionsGranted(reader, asked);
    ASSERT_TRUE(oack.has_value());
    reader.Send(oack->port, EncodeAck(0));
    const LosingRead read = ReadLosing(reader, oack->port, 1000, c.lost);
    EXPECT_EQ(read.fault, "");
    EXPECT_TRUE(read.received == Image()) << read.received.size() << " bytes of " << Image().size();
  }
}

}  // namespace
