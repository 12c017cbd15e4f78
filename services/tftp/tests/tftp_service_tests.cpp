// The TFTP server as the service host starts it, on a loopback port set for
// tests, with the real clients tftp (tftp-hpa) and curl and with a client
// that sends packets one by one.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "common/service_config_names.h"
#include "platform/registry/registry.h"
#include "platform/tftp/tftp_server.h"
#include "services/tftp/tests/tftp_service_fixture.h"
#include "services/tftp/tests/tftp_test_client.h"

namespace {

using namespace tolmira::tftp;
using namespace tftp_test;

TEST_F(TftpService, TftpHpaReadsInBothModes) {
  // Octet mode must give back the boot image byte for byte.
  EXPECT_EQ(RunShell(Hpa("octet", "get boot/image.1 " + Out().string())).first, 0);
  EXPECT_EQ(ReadFile(Out()), Image());
  // The expected text is the file's exact bytes, so the server's netascii conversion and the
  // client's must undo each other.
  EXPECT_EQ(RunShell(Hpa("netascii", "get small.txt " + Out().string())).first, 0);
  EXPECT_EQ(ReadFile(Out()), "line1\nline2\r\n");
}

TEST_F(TftpService, TftpHpaIsRefusedMissingEscapingAndPrivateNames) {
  // A file that not everyone may read is not served (the tests run as root,
  // which the file's mode alone would not stop).
  std::ofstream(Root() / "boot" / "private.1") << "p";
  // No read bit for group or others; root could still open the file, so only the server's own
  // check of the mode refuses it.
  std::filesystem::permissions(Root() / "boot" / "private.1", std::filesystem::perms(0600));
  // Each name comes with the text tftp-hpa must print. In the TFTP standard, error code 1 is file
  // not found and 2 is access violation; a name that climbs out of the root or is absolute counts
  // as an access violation.
  const std::pair<std::string, std::string> cases[] = {
      {"missing.0", "Error code 1"},
      {"boot/private.1", "Error code 2: Access violation"},
      {"../../../../secret", "Error code 2"},
      {"/etc/passwd", "Error code 2"},
  };
  for (const auto& [name, error] : cases) {
    const auto [status, output] = RunShell(Hpa("octet", "get " + name + " " + Out().string()));
    EXPECT_NE(output.find(error), std::string::npos) << name << ": " << output;
  }
  // Even a refused escaping name is logged with the client's address.
  EXPECT_TRUE(log_.WaitFor("Read request for ../../../../secret from 127.0.0.1:"));
}

TEST_F(TftpService, CurlReadsWithAndWithoutOptions) {
  // A large block size, the smallest (100,000 bytes make 12,500 blocks of 8), and no options at
  // all, which leaves the default 512-byte blocks.
  const std::string cases[] = {"--tftp-blksize 1432", "--tftp-blksize 8", "--tftp-no-options"};
  for (const std::string& options : cases) {
    std::filesystem::remove(Out());
    const auto [status, output] = RunShell("/usr/bin/curl -sS " + options + " -o " + Out().string() + " " +
                                      Url("boot/image.1"));
    EXPECT_EQ(status, 0) << options << ": " << output;
    EXPECT_EQ(ReadFile(Out()), Image()) << options;
  }
  const auto [status, output] = RunShell("/usr/bin/curl -sS -o " + Out().string() + " " + Url("missing"));
  EXPECT_NE(status, 0);
}

TEST_F(TftpService, AtftpReadsWithAWindow) {
  // A file of many windows, with a last block that is empty.
  std::string large;
  for (int i = 0; i < 40; ++i) large += Image();
  // 40 copies of the image (4,000,000 bytes) cut to 2,936,000, exactly 2,000 blocks of 1468, so an
  // empty block 2001 ends the transfer.
  large.resize(1468 * 2000);
  std::ofstream(Root() / "boot" / "large.1", std::ios::binary) << large;
  const std::pair<std::string, std::string> cases[] = {{"boot/image.1", Image()}, {"boot/large.1", large}};
  for (const auto& [name, bytes] : cases) {
    for (const char* window : {"1", "4", "16", "64"}) {
      std::filesystem::remove(Out());
      const auto [status, output] =
          RunShell("/usr/bin/atftp --option 'blksize 1468' --option 'windowsize " + std::string(window) + "' -g -r " +
                   name + " -l " + Out().string() + " 127.0.0.1 " + std::to_string(port_));
      EXPECT_EQ(status, 0) << name << ", window " << window << ": " << output;
      EXPECT_TRUE(ReadFile(Out()) == bytes) << name << ", window " << window;
    }
  }
}

TEST_F(TftpService, AnAcknowledgementInsideAWindowStartsTheNextWindowAfterIt) {
  // Four blocks a window: the first two windows come at once; an
  // acknowledgement of block 2 (block 3 lost) brings blocks 3 on again.
  const TftpTestClient client(port_);
  client.Request({Opcode::rrq, "boot/image.1", "octet", {{"windowsize", "4"}}});
  // The options answer comes from the transfer's own port, where every acknowledgement in this
  // test goes.
  const auto oack = client.Receive();
  ASSERT_TRUE(oack.has_value());
  client.Send(oack->port, EncodeAck(0));
  // The block number of the next data packet, or 0 when none comes or it is not data, so any loss
  // fails the next comparison.
  const auto nextBlock = [&] {
    const auto packet = client.Receive();
    const auto data = packet ? DecodeData(packet->packet) : std::nullopt;
    return data ? data->block : 0;
  };
  for (std::uint16_t block = 1; block <= 8; ++block) ASSERT_EQ(nextBlock(), block);
  client.Send(oack->port, EncodeAck(2));
  // Blocks 3 to 8 come a second time, followed by 9 and 10: two full windows from the acknowledged
  // block on.
  for (std::uint16_t block = 3; block <= 10; ++block) ASSERT_EQ(nextBlock(), block);
  // Error code 0 ends the transfer, so the server stops sending windows.
  client.Send(oack->port, EncodeError(0, "enough"));
}

TEST_F(TftpService, WindowedTransferWithNegotiatedOptions) {
  const TftpTestClient client(port_);
  // tsize 0 asks for the file's size; the unknown option x must be left out of the answer.
  client.Request({Opcode::rrq, "boot/image.1", "octet",
                  {{"blksize", "1000"}, {"tsize", "0"}, {"windowsize", "4"}, {"timeout", "3"}, {"x", "1"}}});
  const auto oack = client.Receive();
  ASSERT_TRUE(oack.has_value());
  EXPECT_EQ(DecodeOack(oack->packet),
            (Options{{"blksize", "1000"}, {"tsize", "100000"}, {"windowsize", "4"}, {"timeout", "3"}}));
  client.Send(oack->port, EncodeAck(0));

  std::string received;
  std::uint16_t expected = 1;
  for (bool last = false; !last;) {
    for (int i = 0; i < 4 && !last; ++i, ++expected) {
      const auto packet = client.Receive();
      ASSERT_TRUE(packet.has_value());
      const auto data = DecodeData(packet->packet);
      ASSERT_TRUE(data.has_value());
      ASSERT_EQ(data->block, expected);
      received.append(data->payload.begin(), data->payload.end());
      // A block shorter than the 1000 bytes asked for is the last: 100,000 bytes make 100 full
      // blocks and an empty block 101.
      last = data->payload.size() < 1000;
    }
    // One acknowledgement per window, of its highest block; the window that holds the last block
    // may be shorter.
    client.Send(oack->port, EncodeAck(static_cast<std::uint16_t>(expected - 1)));
  }
  EXPECT_EQ(expected - 1, 101);
  EXPECT_EQ(received, Image());
}

TEST_F(TftpService, LostAcknowledgementIsAnsweredByARetransmit) {
  const TftpTestClient client(port_);
  const TftpTestClient stranger(port_);
  client.Request({Opcode::rrq, "boot/image.1", "octet", {{"timeout", "1"}}});
  const auto oack = client.Receive();
  ASSERT_TRUE(oack.has_value());
  client.Send(oack->port, EncodeAck(0));
  const auto first = client.Receive();
  ASSERT_TRUE(first.has_value());
  // No acknowledgement: the block comes again once the timeout has passed.
  const auto again = client.Receive();
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->packet, first->packet);
  EXPECT_EQ(DecodeData(again->packet)->block, 1);

  // An acknowledgement from a port that does not own the transfer gets an unknown transfer ID
  // error and leaves the transfer to its client.
  stranger.Send(oack->port, EncodeAck(1));
  const auto foreign = stranger.Receive();
  ASSERT_TRUE(foreign.has_value());
  EXPECT_EQ(DecodeError(foreign->packet)->code, kUnknownTransferId);

  // The second block was read while the first was in flight: what comes is
  // still the file's second block.
  client.Send(oack->port, EncodeAck(1));
  const auto second = client.Receive();
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(DecodeData(second->packet)->block, 2);
  const std::string image = Image();
  // Block 2 holds the image's bytes 512 to 1023, since the default block size is 512.
  EXPECT_EQ(DecodeData(second->packet)->payload, Bytes(image.begin() + 512, image.begin() + 1024));
  client.Send(oack->port, EncodeError(0, "enough"));
  // After the client's error, the log must name the transfer of the image to this client.
  EXPECT_TRUE(log_.WaitFor("Transfer of boot/image.1 to 127.0.0.1:"));
}

TEST_F(TftpService, WritesAndMalformedRequestsAreNotServed) {
  const TftpTestClient client(port_);
  // Three bytes that the server must log as malformed; the write request after them is still
  // answered.
  client.Send(port_, Bytes{0, 1, 'x'});
  client.Request({Opcode::wrq, "boot/new.1", "octet", {}});
  const auto refused = client.Receive();
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(DecodeError(refused->packet)->code, kAccessViolation);
  EXPECT_FALSE(std::filesystem::exists(Root() / "boot" / "new.1"));
  EXPECT_TRUE(log_.Has("Malformed TFTP packet of 3 bytes"));
}

TEST_F(TftpService, ALongNameIsRefusedWhileAnotherClientIsServed) {
  // The largest request a datagram holds: 32,000 components.
  std::string name;
  // 64,000 bytes of name, near the largest payload a UDP datagram can carry.
  for (int i = 0; i < 32000; ++i) name += "a/";
  const TftpTestClient attacker(port_);
  const TftpTestClient other(port_);
  attacker.Request({Opcode::rrq, name, "octet", {}});
  // Sent after the long request, yet the other client must still be served.
  other.Request({Opcode::rrq, "small.txt", "octet", {}});

  const auto data = other.Receive();
  ASSERT_TRUE(data.has_value());
  ASSERT_TRUE(DecodeData(data->packet).has_value());
  EXPECT_EQ(DecodeData(data->packet)->block, 1);
  // small.txt is 13 bytes, a single block, so this acknowledgement finishes that transfer.
  other.Send(data->port, EncodeAck(1));
  const auto refused = attacker.Receive();
  ASSERT_TRUE(refused.has_value());
  ASSERT_TRUE(DecodeError(refused->packet).has_value());
  EXPECT_EQ(DecodeError(refused->packet)->code, kAccessViolation);
}

// Limits the process's address space to what it uses now and a little
// more, too little for a thread's stack, while it lives.
class AddressSpaceLimit {
 public:
  AddressSpaceLimit() {
    ::getrlimit(RLIMIT_AS, &before_);
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("VmSize:", 0) == 0) {
        rlimit limit = before_;
        // VmSize is in kB, so 200,000 kB gives a soft limit of 204,800,000 bytes plus 1 MiB; the
        // hard limit stays as it was, so the destructor can restore the old soft limit.
        limit.rlim_cur = std::stoull(line.substr(7)) * 1024 + (1 << 20);
        ::setrlimit(RLIMIT_AS, &limit);
      }
    }
  }
  ~AddressSpaceLimit() { ::setrlimit(RLIMIT_AS, &before_); }

 private:
  rlimit before_{};
};

TEST_F(TftpService, ARequestUnderAnAddressSpaceLimitFailsAloneAndTheServerRunsOn) {
  const TftpTestClient limited(port_);
  const TftpTestClient later(port_, Loopback(2));
  {
    const AddressSpaceLimit limit;
    limited.Request({Opcode::rrq, "small.txt", "octet", {}});
    // Served, or refused with an error: answered either way.
    const auto reply = limited.Receive();
    ASSERT_TRUE(reply.has_value());
    EXPECT_TRUE(IsFirstBlock(reply) || DecodeError(reply->packet)) << "neither data nor an error";
    if (IsFirstBlock(reply)) limited.Send(reply->port, EncodeAck(1));
  }
  // Sent from another address once the limit is lifted, to show that the server still answers.
  later.Request({Opcode::rrq, "small.txt", "octet", {}});
  const auto data = later.Receive();
  ASSERT_TRUE(IsFirstBlock(data)) << "the server no longer serves";
  later.Send(data->port, EncodeAck(1));
}

TEST(TftpServicePortInUse, SaysWhyAndEndsWithoutServing) {
  tolmira::testing::TempRoot temp;
  tolmira::registry::Key base;
  base.create(tolmira::registry::HKEY_LOCAL_MACHINE, config_names::kServiceRootKey);
  tolmira::registry::Key server;
  server.create(base, config_names::kTftpSubkey);
  server.set_string(config_names::kTftpRootPathValue, temp.path().wstring());
  tolmira::net::UdpSocket holder;
  // Holds a port the system picked, on every address, for the whole test, so the service cannot
  // bind it.
  ASSERT_EQ(holder.bind(0, 0), 0);
  ::setenv("TOLMIRA_TFTP_PORT", std::to_string(holder.port()).c_str(), 1);
  tolmira::testing::LogWaiter log{LOG_COMPONENT_TFTP};
  SetTFTPExitFlag(false);
  unsigned int result = 0;
  std::thread service([&] { result = tftp_service(log.handle()); });
  // The exit flag is never raised, so the service must return by itself after failing to bind.
  service.join();
  ::unsetenv("TOLMIRA_TFTP_PORT");
  // 2 is the result the service gives when it cannot bind its port.
  EXPECT_EQ(result, 2u);
  EXPECT_TRUE(log.Has("Could not bind the TFTP port " + std::to_string(holder.port()) +
                      ": Address already in use; the TFTP server does not start."));
  EXPECT_FALSE(log.Has("TFTP server serving"));
}

}  // namespace
