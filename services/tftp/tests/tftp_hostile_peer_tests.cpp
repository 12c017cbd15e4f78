// The TFTP server attacked by peers on the boot network: requests that are
// never answered, from one address and from many (forged addresses cannot
// answer), netascii reads of a huge file, and a request naming an option
// thousands of times. Legitimate clients, real and packet by packet, are
// served meanwhile. The time bounds are the attacks' own (a client served
// within a few seconds where it used to wait a minute or be refused).
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <vector>

#include "platform/tftp/tftp_server.h"
#include "services/tftp/tests/tftp_service_fixture.h"
#include "services/tftp/tests/tftp_test_client.h"

namespace {

using namespace tolmira::tftp;
using namespace tftp_test;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The process's peak resident memory in KiB.
std::size_t PeakMemoryKib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoul(line.substr(6));
  }
  return 0;
}

TEST_F(TftpService, OneClientAddressCannotTakeEveryTransfer) {
  // Twice its share of requests from one address, never acknowledged: its
  // share starts, the others get no answer (an error would stop a boot
  // client, silence makes it ask again). Another client is served at once.
  constexpr std::size_t kGreedy = 2 * kMaxTransfersPerClient;
  const auto greedy = RequestFrom(port_, 1, 1, kGreedy, {Opcode::rrq, "boot/image.1", "octet", {{"tsize", "0"}, {"timeout", "1"}}});
  for (std::size_t i = 0; i < kGreedy; ++i) {
    // The requests are answered in turn: the share at once; nothing comes
    // for the first beyond it (while the first timeout, 1 s, of those that
    // started passes), nor then for the others.
    const auto limit = i < kMaxTransfersPerClient ? 20000 : i == kMaxTransfersPerClient ? 1500 : 0;
    const auto reply = greedy[i].Receive(tolmira::net::Milliseconds(limit));
    EXPECT_EQ(reply.has_value(), i < kMaxTransfersPerClient) << "request " << i;
    if (reply) {
      EXPECT_TRUE(DecodeOack(reply->packet)) << "request " << i;
    }
  }

  const TftpTestClient other(port_, Loopback(2));
  other.Request({Opcode::rrq, "small.txt", "octet", {}});
  const auto data = other.Receive();
  ASSERT_TRUE(IsFirstBlock(data)) << "not served";
  other.Send(data->port, EncodeAck(1));

  // An ignored client asks again: the transfers of its address that were
  // never answered have passed their first timeout, and one gives its place.
  const TftpTestClient& again = greedy.back();
  again.Request({Opcode::rrq, "small.txt", "octet", {}});
  const auto reply = again.Receive();
  ASSERT_TRUE(IsFirstBlock(reply)) << "not served when it asked again";
  again.Send(reply->port, EncodeAck(1));
  EXPECT_TRUE(log_.WaitFor("Transfer of boot/image.1 to 127.0.0.1:"));
}

TEST_F(TftpService, SilentRequestsFromEightAddressesKeepNoClientWaiting) {
  // Every transfer taken by requests from eight addresses that never answer
  // their option acknowledgements (asking for the longest timeout).
  const auto silent = RequestFrom(port_, 1, 8, kMaxTransfersPerClient,
                              {Opcode::rrq, "boot/image.1", "octet", {{"tsize", "0"}, {"timeout", "10"}}});
  for (const TftpTestClient& client : silent) {
    const auto oack = client.Receive();
    ASSERT_TRUE(oack.has_value() && DecodeOack(oack->packet));
  }
  // tftp-hpa from one of those addresses, asking again each second as a
  // boot client does (its own default is 5 s), and a client from a ninth.
  constexpr auto kServedWithin = 5s;
  const auto start = Clock::now();
  auto hpa = std::async(std::launch::async, [&] {
    const auto result = RunShell("printf 'rexmt 1\\nget small.txt " + Out().string() + "\\n' | /usr/bin/tftp -m octet 127.0.0.1 " +
                                 std::to_string(port_));
    return std::make_pair(result, Clock::now() - start);
  });
  const TftpTestClient ninth(port_, Loopback(9));
  ninth.Request({Opcode::rrq, "boot/image.1", "octet", {}});
  const auto data = ninth.Receive();
  const auto ninthWaited = Clock::now() - start;
  ASSERT_TRUE(IsFirstBlock(data)) << "not served";
  ninth.Send(data->port, EncodeError(0, "enough"));
  EXPECT_LT(ninthWaited, kServedWithin);

  const auto [result, hpaWaited] = hpa.get();
  EXPECT_EQ(result.first, 0) << result.second;
  EXPECT_EQ(ReadFile(Out()), "line1\nline2\r\n");
  EXPECT_LT(hpaWaited, kServedWithin);
  // tftp-hpa took the place of a silent transfer of its own address (when
  // it asked again, or found it silent already when it came late).
  EXPECT_TRUE(log_.WaitFor("Transfer of boot/image.1 to 127.0.0.1:"));
}

TEST_F(TftpService, NetasciiReadsOfAHugeFileKeepNoClientWaitingNorTakeItsSize) {
  // A 300 MB text file (sparse: its bytes cost no disk), read in netascii
  // by eight clients on two addresses, and an octet client after them.
  constexpr std::uintmax_t kHugeSize = 300'000'000;
  std::ofstream(Root() / "huge.txt").close();
  std::filesystem::resize_file(Root() / "huge.txt", kHugeSize);
  const std::size_t peakBefore = PeakMemoryKib();
  const auto start = Clock::now();
  const auto readers = RequestFrom(port_, 1, 2, 4, {Opcode::rrq, "huge.txt", "netascii", {{"tsize", "0"}}});
  const TftpTestClient octet(port_, Loopback(3));
  octet.Request({Opcode::rrq, "boot/image.1", "octet", {}});
  const auto data = octet.Receive();
  const auto waited = Clock::now() - start;
  ASSERT_TRUE(IsFirstBlock(data)) << "not served";
  EXPECT_LT(waited, 2s);
  octet.Send(data->port, EncodeAck(1));

  // Each netascii read runs (its size is not known before it is sent, so
  // tsize is not answered: the data starts at once).
  for (const TftpTestClient& reader : readers) {
    const auto first = reader.Receive();
    ASSERT_TRUE(IsFirstBlock(first));
    EXPECT_EQ(first->packet.size(), 4u + 512u);
    reader.Send(first->port, EncodeAck(1));
    const auto second = reader.Receive();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(DecodeData(second->packet)->block, 2);
  }
  // Nine transfers under way keep a few buffers each, nothing of the file's size.
  EXPECT_LT(PeakMemoryKib() - peakBefore, 64u * 1024u);
  for (const TftpTestClient& reader : readers) reader.Send(reader.Receive()->port, EncodeError(0, "enough"));
}

TEST_F(TftpService, AnOptionAskedThousandsOfTimesIsAnsweredOnce) {
  Request request{Opcode::rrq, "boot/image.1", "octet", {{"blksize", "1000"}}};
  for (int i = 0; i < 5000; ++i) request.options.emplace_back(i % 2 ? "TSIZE" : "tsize", "0");
  request.options.emplace_back("blksize", "8");
  const TftpTestClient client(port_);
  client.Request(request);
  const auto oack = client.Receive();
  ASSERT_TRUE(oack.has_value());
  EXPECT_EQ(DecodeOack(oack->packet), (Options{{"blksize", "1000"}, {"tsize", "100000"}}));
  EXPECT_LT(oack->packet.size(), 64u);
  client.Send(oack->port, EncodeError(0, "enough"));
}

}  // namespace
