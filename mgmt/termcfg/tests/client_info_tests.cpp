// The client record filled from a terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "mgmt/termcfg/tests/nostel_fixture.h"
#include "platform/profile/profile.h"
#include "platform/text/bounded_copy.h"

namespace nostel_testing {
namespace {

using tolmira::text::copy_bounded;
using ClientInfo = NostelTest;

// A record as the caller hands it over: fields the terminal does not fill
// keep their text.
tag_CLIENTINFOA CallersRecord() {
  // The fields are filled with marker text and -1 so that each check can tell which fields
  // GetClientInfo overwrites and which it leaves alone.
  tag_CLIENTINFOA info{};
  copy_bounded(info.CLMACADD, kUnitMac);
  copy_bounded(info.IPADDR, "kept");
  copy_bounded(info.IMAGE, "old build");
  copy_bounded(info.GROUP1, "kept");
  copy_bounded(info.GATEWAY, "kept");
  info.MEM = -1;
  info.LASTDATETIME = -1;
  return info;
}

TEST_F(ClientInfo, EveryFieldFromTheTerminal) {
  // These puts set the DNS fields, a raw speed of 8 and the location that the checks below expect.
  Put("EntOidDNSEnable", "1");
  Put("EntOidDefaultDomain", "corp.example");
  Put("EntOidDNSPrimaryServer", "127.0.0.53");
  Put("EntOidNetworkSpeed", "8");
  Put("OidSysLocation", "Room 12");
  tag_CLIENTINFOA info = CallersRecord();
  // The terminal keeps its default DHCP setting here, which is why IPTYPE reads "DHCP" and the
  // gateway is skipped.
  ASSERT_EQ(GetClientInfo(&unit_, &init_, &info, &err_), 1) << err_.text;

  EXPECT_STREQ(info.MGMTTYPE, "MGT");
  EXPECT_STREQ(info.IMAGE, "0430.001");
  EXPECT_EQ(info.MEM, 64);
  EXPECT_EQ(info.FLASHSZ, 32);
  EXPECT_STREQ(info.MODDATE, "01/08/2002");
  EXPECT_STREQ(info.PLATFORM, "KLX4100");
  EXPECT_STREQ(info.CLNAME, "TERM2") << "a terminal with a domain name shows its name in upper case";
  EXPECT_STREQ(info.LOCATION, "Room 12");
  EXPECT_STREQ(info.IPTYPE, "DHCP");
  EXPECT_STREQ(info.GATEWAY, "kept") << "a DHCP terminal's gateway is not taken";
  EXPECT_STREQ(info.SUBNETMASK, "255.0.0.0");
  // The raw speed 8 is reported as index "2".
  EXPECT_STREQ(info.NTWRKSPEED, "2");
  EXPECT_EQ(info.DNS, 1);
  EXPECT_STREQ(info.DEFDOMAIN, "corp.example");
  EXPECT_STREQ(info.DNS1, "127.0.0.53");
  EXPECT_EQ(info.WINS, 0);
  EXPECT_STREQ(info.SERIALNUM, "TS000002");
  EXPECT_STREQ(info.VERSION, "5.0");
  EXPECT_STREQ(info.ICAVERSION, "102");
  EXPECT_STREQ(info.RDPVERSION, "55");
  // IPADDR, GROUP1, the MAC and LASTDATETIME are not filled from the terminal, so the caller's
  // values survive.
  EXPECT_STREQ(info.IPADDR, "kept");
  EXPECT_STREQ(info.GROUP1, "kept");
  EXPECT_STREQ(info.CLMACADD, kUnitMac);
  EXPECT_EQ(info.LASTDATETIME, -1);
  EXPECT_EQ(err_.code, 0);

  // MGT.INI names the add-on list file: the terminal's list is kept there.
  EXPECT_EQ(tolmira::profile::read_string(RepositoryFolder() / "addons" / "list.ini", "AddOn", kUnitMac, ""),
            "ICA,RDP");
}

TEST_F(ClientInfo, AStaticTerminalGivesItsGateway) {
  Put("EntOidDHCPEnable", "0");
  Put("EntOidGateway", "127.0.0.1");
  tag_CLIENTINFOA info = CallersRecord();
  ASSERT_EQ(GetClientInfo(&unit_, &init_, &info, &err_), 1) << err_.text;
  EXPECT_STREQ(info.IPTYPE, "Static");
  EXPECT_STREQ(info.GATEWAY, "127.0.0.1");
}

TEST_F(ClientInfo, AFailedBuildQueryLeavesTheRecordPartlyFilled) {
  FailRequests("EntOidBuildNum", "get");
  tag_CLIENTINFOA info = CallersRecord();
  // The result is 5, not 1, when one step fails and the other fields are still filled.
  EXPECT_EQ(GetClientInfo(&unit_, &init_, &info, &err_), 5);
  EXPECT_STREQ(info.IMAGE, "old build") << "kept as the caller left it";
  EXPECT_EQ(info.MEM, 64) << "an unreadable build reads the registry";
  EXPECT_STREQ(info.CLNAME, "TERM2");
  EXPECT_STREQ(info.VERSION, "5.0");
}

TEST_F(ClientInfo, AFailedRegistryReadLeavesItsFieldAlone) {
  // Failing the state set makes every registry read fail. SERIALNUM keeps its marker, and MEM for
  // build 430 stays at -1.
  FailRequests("EntOidRegistryValueState", "set");
  tag_CLIENTINFOA info = CallersRecord();
  copy_bounded(info.SERIALNUM, "kept");
  EXPECT_EQ(GetClientInfo(&unit_, &init_, &info, &err_), 5);
  EXPECT_STREQ(info.SERIALNUM, "kept");
  EXPECT_STREQ(info.IMAGE, "0430.001");
  EXPECT_EQ(info.MEM, -1) << "build 430 keeps its size in the registry, which fails";
}

TEST_F(ClientInfo, WithoutAnAddOnFileNoListIsKept) {
  // The File setting is replaced so that no add-on list file is named. The record is still filled
  // without an error code.
  SetMiscValue("File", "NoneNoneNone");
  tag_CLIENTINFOA info = CallersRecord();
  ASSERT_EQ(GetClientInfo(&unit_, &init_, &info, &err_), 1) << err_.text;
  EXPECT_EQ(err_.code, 0) << "a missing optional setting is no error";
  EXPECT_FALSE(std::filesystem::exists(RepositoryFolder() / "addons"));
}

}  // namespace
}  // namespace nostel_testing
