// The ICMP echo of terminals; it needs the right to open ICMP sockets.
#include <gtest/gtest.h>

#include <string>

#include "mgmt/snmp/snmp/Ping.h"
#include "testing/snmp/cobbrel_fixture.h"
#include "testing/netns/network_namespace.h"

namespace cobbrel_testing {
namespace {

// err_ starts as {7, 7, "kept"}, so each test can tell whether MGTPing wrote to the record.
class Ping : public CobbrelTest {
 protected:
  Ping() { SetMode(0, 1); }
  ErrorStruct err_{7, 7, "kept"};
};

TEST_F(Ping, LoopbackAddressesAndNamesAnswer) {
  for (const char* address : {"127.0.0.1", "127.0.0.77", "localhost"}) {
    EXPECT_EQ(MGTPing(address, 5000, &err_), 1) << address;
    EXPECT_EQ(err_.code, 7) << "a success leaves the record as it was";
  }
}

// Inside a fresh network namespace, the sysctl makes the kernel ignore every echo request. The 200
// ms wait then runs out with no answer. That gives code 4011 with "No Error" in the text.
TEST_F(Ping, AnAddressThatDoesNotAnswer) {
  tolmira::net::testing::NetworkNamespace netns;
  netns.run({"/usr/sbin/sysctl", "-q", "-w", "net.ipv4.icmp_echo_ignore_all=1"});
  EXPECT_EQ(netns.inside([&] { return MGTPing("127.0.0.1", 200, &err_); }), 0);
  EXPECT_EQ(err_.type, 1);
  EXPECT_EQ(err_.code, 4011);
  EXPECT_STREQ(err_.text, "MGTPing: Ping Fail, No Error, IP: 127.0.0.1");
}

// An empty host name fails the same way, with 4002, even outside the namespace.
TEST_F(Ping, ANameThatDoesNotResolve) {
  // Inside a namespace without routes the resolver fails at once, and no
  // query leaves the machine.
  tolmira::net::testing::NetworkNamespace netns;
  EXPECT_EQ(netns.inside([&] { return MGTPing("no-such-terminal.invalid", 200, &err_); }), 0);
  EXPECT_EQ(err_.code, 4002);
  EXPECT_STREQ(err_.text, "MGTPing: Ping Fail, IP: no-such-terminal.invalid");
  EXPECT_EQ(MGTPing("", 200, &err_), 0);
  EXPECT_EQ(err_.code, 4002);
}

// The setting is read as a number that wraps into 0..255 as a byte does: 300 gives 44, 256 gives 0
// and -1 gives 255. Text that is not wholly a number, including an empty string or 12x, gives 127.
TEST(PingTtl, FromTheSetting) {
  struct Case {
    const char* text;
    int ttl;
  };
  const Case cases[] = {{"64", 64}, {"300", 44}, {"256", 0}, {"-1", 255}, {"NoneNoneNone", 127}, {"", 127},
                        {"12x", 127}};
  for (const Case& c : cases) EXPECT_EQ(PingTtlFromSetting(c.text), c.ttl) << c.text;
}

// EchoReplyCode gives 0 only when the status is success and the reply carries exactly the bytes
// that were sent. A single changed byte, one byte missing, one byte extra, an expired TTL and an
// unreachable destination all give 4004.
TEST(EchoReplyCode, OnlyTheEchoOfOurPayloadIsCorrect) {
  using tolmira::net::EchoReply;
  using tolmira::net::EchoStatus;
  // The payload is 32 'E' bytes. The changed copy differs only in its last byte, written in lower
  // case.
  const std::vector<std::uint8_t> payload(32, 'E');
  std::vector<std::uint8_t> changed = payload;
  changed[31] = 'e';
  struct Case {
    const char* what;
    EchoReply reply;
    int code;
  };
  const Case cases[] = {
      {"the payload back", {EchoStatus::success, 0, 0, payload}, 0},
      {"a byte changed", {EchoStatus::success, 0, 0, changed}, 4004},
      {"too short", {EchoStatus::success, 0, 0, {payload.begin(), payload.end() - 1}}, 4004},
      {"too long", {EchoStatus::success, 0, 0, std::vector<std::uint8_t>(33, 'E')}, 4004},
      {"TTL ran out", {EchoStatus::time_exceeded, 0, 0, {}}, 4004},
      {"unreachable", {EchoStatus::destination_unreachable, 1, 0, {}}, 4004},
  };
  for (const Case& c : cases) EXPECT_EQ(EchoReplyCode(c.reply), c.code) << c.what;
}

}  // namespace
}  // namespace cobbrel_testing
