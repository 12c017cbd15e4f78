// Wake-on-LAN inside a network namespace of the test's own: a veth pair
// carries the subnets 10.9.0.0/24 and 10.9.1.0/24 and the default route,
// 10.77.0.0/16 is prohibited, and a listener on every local address counts
// the magic packets by destination. Nothing leaves the namespace.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mgmt/snmp/log/ManagementLog.h"
#include "testing/snmp/cobbrel_fixture.h"
#include "mgmt/termcfg/wake/MagicPacket.h"
#include "mgmt/termcfg/Nostel.h"
#include "mgmt/termcfg/tests/nostel_fixture.h"
#include "mgmt/termcfg/tests/wake_listener.h"
#include "testing/netns/network_namespace.h"

namespace nostel_testing {
namespace {

using Strings = std::vector<std::string>;

// The port that SetPort writes by default, and the one expected whenever the WOLPORT setting is
// unusable.
constexpr std::uint16_t kDefaultPort = 2344;
constexpr const char* kMac = "00A0C9000009";

// Repeated and the operator+ below build the expected destination lists, as repeats joined in send
// order.
Strings Repeated(const std::string& destination, std::size_t times) { return Strings(times, destination); }

Strings operator+(Strings a, const Strings& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class WakeOnLan : public cobbrel_testing::CobbrelTest {
 protected:
  WakeOnLan() {
    for (const auto& argv : std::vector<Strings>{
             {"link", "add", "v0", "type", "veth", "peer", "name", "v1"},
             {"addr", "add", "10.9.0.2/24", "dev", "v0"},
             {"addr", "add", "10.9.1.2/24", "dev", "v0"},
             {"link", "set", "v0", "up"},
             {"link", "set", "v1", "up"},
             {"route", "add", "default", "dev", "v0"},
             {"route", "add", "prohibit", "10.77.0.0/16"},
         }) {
      Strings command{"/usr/sbin/ip"};
      command.insert(command.end(), argv.begin(), argv.end());
      netns_.run(command);
    }
    SetPort("2344");
    SetMode(0, 1);
    unit_ = MakeUnit("10.9.0.2", kMac);
  }

  // WOLPORT is written under [PORTS] in the repository's MGT.INI, replacing the whole file each
  // time.
  void SetPort(const std::string& port) { WriteRepositoryFile("MGT.INI", "[PORTS]\r\nWOLPORT=" + port + "\r\n"); }

  // The strings and the null-ended pointer array are kept in members so that init_.SubnetList
  // points at live storage. Each call rebuilds both before repointing.
  void SetSubnets(Strings subnets) {
    subnet_texts_ = std::move(subnets);
    subnets_.clear();
    for (auto& text : subnet_texts_) subnets_.push_back(text.data());
    subnets_.push_back(nullptr);
    init_.SubnetList = subnets_.data();
  }

  // The same pattern as SetSubnets: copied ranges plus a null-ended pointer array that stays valid
  // for init_.RangeList.
  void SetRanges(const std::vector<IPRange>& ranges) {
    ranges_ = ranges;
    range_pointers_.clear();
    for (auto& range : ranges_) range_pointers_.push_back(&range);
    range_pointers_.push_back(nullptr);
    init_.RangeList = range_pointers_.data();
  }

  // Runs fn inside the namespace with a listener on the port: the result of
  // fn and the packets received (as many as expected, and any more).
  template <typename Wake>
  std::vector<ReceivedPacket> Run(std::uint16_t port, std::size_t expected, Wake wake, int& result) {
    // The listener is bound before the wake call inside the namespace, so no packet can be sent
    // before anyone is listening.
    return netns_.inside([&] {
      WakeListener listener(port);
      result = wake();
      return listener.Receive(expected);
    });
  }

  tolmira::net::testing::NetworkNamespace netns_;
  MacIpEntry unit_{};
  ErrorStruct err_{};

 private:
  Strings subnet_texts_;
  std::vector<char*> subnets_;
  std::vector<IPRange> ranges_;
  std::vector<IPRange*> range_pointers_;
};

// With no subnets and no ranges, only three unicasts go to the unit. Each one must equal
// BuildMagicPacket for the unit's MAC, byte for byte.
TEST_F(WakeOnLan, WithoutKnownNetworksOnlyTheUnitIsWoken) {
  int result = 0;
  const auto packets = Run(
      kDefaultPort, 3, [&] { return WakeOnLAN(&unit_, &init_, &err_); }, result);
  EXPECT_EQ(result, 1) << err_.text;
  EXPECT_EQ(Destinations(packets), Repeated("10.9.0.2", 3));
  const MagicPacket magic = BuildMagicPacket(unit_.mac);
  for (const auto& packet : packets) {
    EXPECT_EQ(packet.bytes, std::vector<std::uint8_t>(magic.begin(), magic.end()));
  }
  EXPECT_EQ(err_.code, 0);
}

// Expected order: each subnet three times, the unit three times, one limited broadcast, then every
// address of each range once. That is 6 + 3 + 1 + 9 = 19. The second range starts above its end
// and yields nothing, and the walk crosses from .255 to the next third byte.
TEST_F(WakeOnLan, SubnetsThenTheUnitThenTheBroadcastThenTheRanges) {
  SetSubnets({"10.9.0.255", "10.9.1.255"});
  SetRanges({{"127.0.0.250", "127.0.1.2"}, {"127.0.0.9", "127.0.0.7"}});
  int result = 0;
  const auto packets = Run(
      kDefaultPort, 19, [&] { return WakeOnLAN(&unit_, &init_, &err_); }, result);
  EXPECT_EQ(result, 1) << err_.text;
  const Strings walk{"127.0.0.250", "127.0.0.251", "127.0.0.252", "127.0.0.253", "127.0.0.254",
                     "127.0.0.255", "127.0.1.0",   "127.0.1.1",   "127.0.1.2"};
  EXPECT_EQ(Destinations(packets), Repeated("10.9.0.255", 3) + Repeated("10.9.1.255", 3) + Repeated("10.9.0.2", 3) +
                                       Strings{"255.255.255.255"} + walk);

  // The walk alone, without the subnets and the unit.
  const auto walked = Run(
      kDefaultPort, 9, [&] { return WakeOnLANRngWalk(&unit_, &init_, &err_); }, result);
  EXPECT_EQ(result, 1) << err_.text;
  EXPECT_EQ(Destinations(walked), walk);
}

// A valid number is used as the port. Text, zero, and values above 65535 all fall back to 2344
// without setting an error.
TEST_F(WakeOnLan, ThePortComesFromTheConfiguration) {
  const struct {
    const char* setting;
    std::uint16_t port;
  } cases[] = {{"2399", 2399},
               {"NoneNoneNone", kDefaultPort},
               {"0", kDefaultPort},
               {"none", kDefaultPort},
               {"70000", kDefaultPort}};
  for (const auto& c : cases) {
    SetPort(c.setting);
    int result = 0;
    const auto packets = Run(
        c.port, 3, [&] { return WakeOnLAN(&unit_, &init_, &err_); }, result);
    EXPECT_EQ(result, 1) << c.setting;
    EXPECT_EQ(packets.size(), 3u) << c.setting;
    EXPECT_EQ(err_.code, 0) << "a missing port is no error";
  }
}

TEST_F(WakeOnLan, AUnitWithoutAnAddressIsWokenOverTheNetworks) {
  SetSubnets({"10.9.0.255"});
  SetRanges({{"127.0.0.5", "127.0.0.5"}});
  // With no unit address the unicasts are skipped: three to the subnet, one broadcast and one
  // range address, five in all.
  unit_.ip = 0;
  int result = 0;
  const auto packets = Run(
      kDefaultPort, 5, [&] { return WakeOnLAN(&unit_, &init_, &err_); }, result);
  EXPECT_EQ(result, 1) << err_.text;
  const Strings expected = Repeated("10.9.0.255", 3) + Strings{"255.255.255.255", "127.0.0.5"};
  EXPECT_EQ(Destinations(packets), expected);
}

TEST_F(WakeOnLan, AFailedSendStopsTheWholeWakeUp) {
  const struct {
    const char* what;
    Strings subnets;
    const char* unitAddress;
    Strings received;
    std::int32_t code;
  } cases[] = {
      {"a prohibited subnet", {"10.77.0.255", "10.9.0.255"}, "10.9.0.2", {}, 10013},
  };
  // With the range set, any packet sent after the failure would show up in the drained result,
  // while the expected list stays empty.
  SetRanges({{"127.0.0.5", "127.0.0.5"}});
  for (const auto& c : cases) {
    SetSubnets(c.subnets);
    unit_.ip = inet_addr(c.unitAddress);
    err_ = ErrorStruct{};
    // result starts at 1, so the expected 0 must come from the call itself.
    int result = 1;
    const auto packets = Run(
        kDefaultPort, c.received.size(), [&] { return WakeOnLAN(&unit_, &init_, &err_); }, result);
    EXPECT_EQ(result, 0) << c.what;
    EXPECT_EQ(Destinations(packets), c.received) << c.what;
    EXPECT_EQ(err_.type, 2) << c.what;
    EXPECT_EQ(err_.code, c.code) << c.what;
    EXPECT_STREQ(err_.text, "WL: socket send error") << c.what;
  }
}

TEST_F(WakeOnLan, TheWalkSkipsUnavailableAddressesAndEndsAtOtherFailures) {
  SetRanges({{"0.0.0.0", "0.0.0.0"}, {"127.0.0.5", "127.0.0.6"}});
  int result = 0;
  auto packets = Run(
      kDefaultPort, 5, [&] { return WakeOnLAN(&unit_, &init_, &err_); }, result);
  EXPECT_EQ(result, 1) << err_.text;
  EXPECT_EQ(Destinations(packets), (Repeated("10.9.0.2", 3) + Strings{"127.0.0.5", "127.0.0.6"}));
  EXPECT_EQ(err_.code, 0);

  // With broadcasts off, the loopback network's broadcast address is refused.
  SetRanges({{"127.255.255.254", "127.255.255.255"}, {"127.0.0.5", "127.0.0.5"}});
  packets = Run(
      kDefaultPort, 4, [&] { return WakeOnLAN(&unit_, &init_, &err_); }, result);
  EXPECT_EQ(result, 0) << "the result of the walk";
  EXPECT_EQ(Destinations(packets), (Repeated("10.9.0.2", 3) + Strings{"127.255.255.254"}));
  EXPECT_EQ(err_.type, 2);
  EXPECT_EQ(err_.code, 10013);
  EXPECT_STREQ(err_.text, "WL: socket send error");
}

}  // namespace
}  // namespace nostel_testing
