// The terminal's network settings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "mgmt/termcfg/tests/nostel_fixture.h"
#include "platform/text/bounded_copy.h"

namespace nostel_testing {
namespace {

using tolmira::text::copy_bounded;
using NetworkSettings = NostelTest;

// A static configuration: dhcp stays 0 from the zero fill. The secondary DNS is blank so that the
// tests can show a blank server is skipped.
NetworkConfig Static() {
  NetworkConfig config{};
  copy_bounded(config.ipAddress, "127.0.0.2");
  copy_bounded(config.subnetMask, "255.255.0.0");
  copy_bounded(config.gateway, "127.0.0.1");
  config.dnsEnable = 1;
  copy_bounded(config.domain, "corp.example");
  copy_bounded(config.dnsPrimary, "127.0.0.53");
  // A single space counts as blank.
  copy_bounded(config.dnsSecondary, " ");
  config.winsEnable = 1;
  copy_bounded(config.winsPrimary, "127.0.0.44");
  // The speed is an index that the library turns into the terminal's value: 3 is sent as 7 and 5
  // as 0.
  copy_bounded(config.speed, "3");
  return config;
}

TEST_F(NetworkSettings, SetAStaticAddressWithDnsAndWins) {
  // The secondary server is preset so that the test can see it stays untouched.
  Put("EntOidDNSSecondaryServer", "kept");
  NetworkConfig config = Static();
  ASSERT_EQ(SetNetworkConfig(&unit_, &init_, &config, &err_), 1) << err_.text;
  EXPECT_EQ(UnitValue("EntOidTrapServer5"), "127.0.0.1");
  EXPECT_EQ(UnitValue("EntOidDHCPEnable"), "0");
  EXPECT_EQ(UnitValue("EntOidSubNetMask"), "255.255.0.0");
  EXPECT_EQ(UnitValue("EntOidGateway"), "127.0.0.1");
  EXPECT_EQ(UnitValue("EntOidDNSEnable"), "1");
  EXPECT_EQ(UnitValue("EntOidDefaultDomain"), "corp.example");
  EXPECT_EQ(UnitValue("EntOidDNSPrimaryServer"), "127.0.0.53");
  EXPECT_EQ(UnitValue("EntOidDNSSecondaryServer"), "kept") << "a blank server is not set";
  EXPECT_EQ(UnitValue("EntOidWINSEnable"), "1");
  EXPECT_EQ(UnitValue("EntOidWINSPrimaryServer"), "127.0.0.44");
  EXPECT_EQ(UnitValue("EntOidNetworkSpeed"), "7") << "index 3";
  EXPECT_EQ(config.dnsEnable, 1);
  EXPECT_EQ(config.winsEnable, 1);
}

TEST_F(NetworkSettings, DhcpSetsNoAddressAndABlankGatewayIsStillSet) {
  Put("EntOidGateway", "127.0.0.9");
  NetworkConfig dhcp = Static();
  dhcp.dhcp = 1;
  copy_bounded(dhcp.speed, "5");
  ASSERT_EQ(SetNetworkConfig(&unit_, &init_, &dhcp, &err_), 1) << err_.text;
  EXPECT_EQ(UnitValue("EntOidDHCPEnable"), "1");
  EXPECT_EQ(UnitValue("EntOidSubNetMask"), "255.0.0.0");
  EXPECT_EQ(UnitValue("EntOidGateway"), "127.0.0.9");
  EXPECT_EQ(UnitValue("EntOidNetworkSpeed"), "0") << "index 5";

  NetworkConfig fixed = Static();
  // A blank address is skipped, while the blank gateway is written as an empty value.
  copy_bounded(fixed.ipAddress, "");
  copy_bounded(fixed.gateway, "");
  ASSERT_EQ(SetNetworkConfig(&unit_, &init_, &fixed, &err_), 1) << err_.text;
  EXPECT_EQ(UnitValue("EntOidIPAddress"), "127.0.0.2") << "a blank address is not set";
  EXPECT_EQ(UnitValue("EntOidGateway"), "") << "the gateway is set even when blank";
}

TEST_F(NetworkSettings, WithoutServersDnsAndWinsAreSwitchedOff) {
  Put("EntOidDNSEnable", "1");
  Put("EntOidWINSEnable", "1");
  NetworkConfig config = Static();
  // With no domain and a primary server of spaces only, DNS is switched off. An empty WINS server
  // switches WINS off. Both flags are cleared in the caller's record as well.
  copy_bounded(config.domain, "");
  copy_bounded(config.dnsPrimary, "  ");
  copy_bounded(config.winsPrimary, "");
  ASSERT_EQ(SetNetworkConfig(&unit_, &init_, &config, &err_), 1) << err_.text;
  EXPECT_EQ(UnitValue("EntOidDNSEnable"), "0");
  EXPECT_EQ(UnitValue("EntOidWINSEnable"), "0");
  EXPECT_EQ(config.dnsEnable, 0) << "cleared in the caller's record";
  EXPECT_EQ(config.winsEnable, 0);
}

TEST_F(NetworkSettings, SetStopsAtTheFirstFailingStep) {
  // A set failure with status 4 on DNSEnable gives 4604. The gateway written before it stays, and
  // the speed after it keeps the simulator's "0".
  FailRequests("EntOidDNSEnable", "set", 4);
  NetworkConfig config = Static();
  EXPECT_EQ(SetNetworkConfig(&unit_, &init_, &config, &err_), 0);
  EXPECT_EQ(err_.code, 4604);
  EXPECT_EQ(UnitValue("EntOidGateway"), "127.0.0.1");
  EXPECT_EQ(UnitValue("EntOidNetworkSpeed"), "0") << "not reached";
}

TEST_F(NetworkSettings, GetReadsEverythingButTheAddress) {
  Put("EntOidDHCPEnable", "0");
  Put("EntOidGateway", "127.0.0.1");
  Put("EntOidDNSEnable", "1");
  Put("EntOidDefaultDomain", "corp.example");
  Put("EntOidDNSPrimaryServer", "127.0.0.53");
  Put("EntOidDNSSecondaryServer", "127.0.0.54");
  Put("EntOidWINSPrimaryServer", "127.0.0.44");
  Put("EntOidNetworkSpeed", "7");
  NetworkConfig config;
  // Every byte is filled with 'x' so that a field GetNetworkConfig did not write would show up.
  // The address is cleared, not read.
  std::memset(&config, 'x', sizeof config);
  ASSERT_EQ(GetNetworkConfig(&unit_, &init_, &config, &err_), 1) << err_.text;
  EXPECT_EQ(UnitValue("EntOidTrapServer5"), "127.0.0.1");
  EXPECT_EQ(config.dhcp, 0);
  EXPECT_STREQ(config.ipAddress, "");
  EXPECT_STREQ(config.subnetMask, "255.0.0.0");
  EXPECT_STREQ(config.gateway, "127.0.0.1");
  EXPECT_EQ(config.dnsEnable, 1);
  EXPECT_STREQ(config.domain, "corp.example");
  EXPECT_STREQ(config.dnsPrimary, "127.0.0.53");
  EXPECT_STREQ(config.dnsSecondary, "127.0.0.54");
  // WINSEnable is not put, so WINS reads as off and its primary server is left empty even though
  // one is set on the terminal.
  EXPECT_EQ(config.winsEnable, 0);
  EXPECT_STREQ(config.winsPrimary, "") << "WINS is off";
  // The raw 7 reads back as index "3", the reverse of the mapping used by SetNetworkConfig.
  EXPECT_STREQ(config.speed, "3");
}

TEST_F(NetworkSettings, GetReportsTheSpeedQueryAndSkipsOtherFailures) {
  Put("EntOidDHCPEnable", "0");
  Put("EntOidDefaultDomain", "corp.example");
  // A failed domain read leaves only that field empty, and the call still returns 1.
  FailRequests("EntOidDefaultDomain", "get");
  NetworkConfig config{};
  EXPECT_EQ(GetNetworkConfig(&unit_, &init_, &config, &err_), 1);
  EXPECT_STREQ(config.domain, "") << "a failed read leaves its field empty";
  EXPECT_STREQ(config.subnetMask, "255.0.0.0");

  // Only the speed read fails the call, with 4405. The speed reads "0" even though 9 was put, and
  // the other fields are still filled.
  FailRequests("EntOidNetworkSpeed", "get");
  Put("EntOidNetworkSpeed", "9");
  EXPECT_EQ(GetNetworkConfig(&unit_, &init_, &config, &err_), 0);
  EXPECT_EQ(err_.code, 4405);
  EXPECT_STREQ(config.speed, "0");
  EXPECT_STREQ(config.subnetMask, "255.0.0.0");
}

}  // namespace
}  // namespace nostel_testing
