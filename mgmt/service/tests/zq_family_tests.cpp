// The second terminal family's routines against simulated terminals of
// both families and net-snmp's own agent, and the reboot watch on a
// scripted ping.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mgmt/commands/discovery/ZQFamily.h"
#include "testing/mgmt/hovlet_fixture.h"
#include "platform/profile/profile.h"
#include "testing/snmp/snmpd_peer.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"

namespace {

using hovlet_testing::Address;
using hovlet_testing::Mac;

// Tests run the second terminal family's routines against terminals simulated by the fixture and,
// in one test, against net-snmp's snmpd started as a child process. These routines cover the
// enable check, the family's copy of the caller's settings, recognising a terminal by its system
// object identifier, the client record, messages, reboot requests and the reboot watch. Settings
// live in the fixture's MGT.INI and change through SetIniValue and RemoveFamilyKey, so each test
// writes or deletes the keys it depends on before calling the routine. Routines take the fixture's
// init_ and err_; tests check the integer each routine returns and, where it fails, err_.code.
constexpr const char* kFamilyUnit = "127.0.0.7";
constexpr const char* kFamilyMac = "00A0C9000007";
constexpr const char* kMainUnit = "127.0.0.8";
constexpr const char* kUnitWith255 = "127.0.255.7";
constexpr const char* kUnitEnding255 = "127.0.0.255";
constexpr const char* kSnmpdFamily = "127.0.0.9";
constexpr const char* kSnmpdOther = "127.0.0.10";
// Only the first snmpd is given this identifier; the other keeps its own, so only the first should
// be recognised as the family.
constexpr const char* kFamilyOid = ".1.3.6.1.4.1.32473.1.2.6";

// net-snmp's agent on one loopback address and the given port, answering
// the family's community with the system object identifier given (or its
// own).
class Snmpd {
 public:
  Snmpd(const std::filesystem::path& folder, const char* address, std::uint16_t port, const char* sysObjectId) {
    std::filesystem::create_directories(folder);
    const auto config = folder / "snmpd.conf";
    std::ofstream(config) << "rocommunity zqcomm 127.0.0.0/8\n"
                          << (sysObjectId != nullptr ? std::string("sysobjectid ") + sysObjectId + "\n" : "");
    // Runs snmpd in the foreground, logging to standard output, reading only this config, with no
    // MIB directories or modules, on the given address and port, and keeping its persistent files
    // in the test's folder.
    process_ = std::make_unique<tolmira::testing::ChildProcess>(
        std::vector<std::string>{"/usr/sbin/snmpd", "-f", "-Lo", "-C", "-c", config.string(), "-M", "/dev/null", "-m",
                                 "", "udp:" + std::string(address) + ":" + std::to_string(port)},
        std::vector<std::string>{"SNMP_PERSISTENT_DIR=" + folder.string()});
    // Reads output lines, waiting up to 20 seconds for each, until the version banner shows the
    // agent is ready; if the output ends first, the test is marked failed.
    while (const auto line = process_->read_line(std::chrono::seconds(20))) {
      if (line->rfind("NET-SNMP version", 0) == 0) return;
    }
    ADD_FAILURE() << "snmpd did not start on " << address;
  }

 private:
  std::unique_ptr<tolmira::testing::ChildProcess> process_;
};

// Builds a unit from dotted address text and twelve-hex-digit MAC text using the fixture's Address
// and Mac; the default MAC is used where only the address matters.
MacIpEntry Unit(const char* address, const char* mac = "000000000000") {
  MacIpEntry unit{};
  unit.ip = Address(address);
  const MacAddress bytes = Mac(mac);
  std::copy(bytes.begin(), bytes.end(), unit.mac);
  return unit;
}

class ZQFamilyTest : public hovlet_testing::HovletTest {
 protected:
  // Every test starts with these query and ping timeouts in place.
  ZQFamilyTest() {
    init_.SNMPQRYTIMEOUT = 300;
    SetIniValue("Misc", "STDPingTimeout", "500");
  }

  // Four simulated terminals: one of the family, one of the KLX4100 model, and two family
  // terminals whose addresses hold 255, one in the third byte and one as the last byte.
  void StartUnits() {
    StartTermsim({{kFamilyUnit, kFamilyMac, "ZR5500", {}},
                  {kMainUnit, "00A0C9000008", "KLX4100", {}},
                  {kUnitWith255, "00A0C9002557", "ZR5500", {}},
                  {kUnitEnding255, "00A0C9000255", "ZR5500", {}}});
  }

  void RemoveFamilyKey(const char* key) {
    // Deletes the key from MGT.INI's ZR5500 section and fails the test unless the profile call
    // reports success.
    ASSERT_EQ(tolmira::profile::delete_key(tolmira::fs::PathText(RepositoryFolder() / "MGT.INI"), L"ZR5500",
                                           tolmira::text::widen(key)),
              ERROR_SUCCESS);
  }

  // Asks IsZQUnit about the address alone and returns its 1 or 0.
  int IsFamily(const char* address) {
    MacIpEntry unit = Unit(address);
    return IsZQUnit(&unit, &init_, &err_);
  }
};

TEST_F(ZQFamilyTest, OnlyAMissingEnableSwitchesTheFamilyOff) {
  struct Case {
    const char* enable;  // null: missing
    bool community;
    int enabled;
  };
  // Per the cases: Enable of 0 or Off gives 1 even without ZQGC; On, on or 1 give 1 only when ZQGC
  // is present; a missing Enable gives 0 even with ZQGC.
  const std::vector<Case> cases = {
      {"0", false, 1}, {"Off", false, 1}, {"On", false, 0}, {"on", true, 1},
      {"1", false, 0}, {"1", true, 1},    {nullptr, true, 0},
  };
  // Keys stay in the file from one case to the next, so each case sets or removes both keys
  // itself.
  for (const Case& c : cases) {
    if (c.enable != nullptr) {
      SetIniValue("ZR5500", "Enable", c.enable);
    } else {
      RemoveFamilyKey("Enable");
    }
    if (c.community) {
      SetIniValue("ZR5500", "ZQGC", "858E9C909292");
    } else {
      RemoveFamilyKey("ZQGC");
    }
    EXPECT_EQ(IsZQFamilyEnabled(&init_, &err_), c.enabled) << (c.enable ? c.enable : "(missing)") << " " << c.community;
  }
}

TEST_F(ZQFamilyTest, TheFamilysCopiesCarryItsCommunityAndModel) {
  SNMPRequest req{};
  tolmira::text::copy_bounded(req.model, "KLX4100");
  tolmira::text::copy_bounded(req.oidName, "OidSysDesc");
  InitStruct family{};
  SNMPRequest familyReq{};
  // family becomes init_ with the family's community for both get and set and no subnet list, and
  // familyReq becomes req with the family's model.
  ASSERT_EQ(GetZQInitStruct(&init_, &family, &req, &familyReq, &err_), 1);
  EXPECT_STREQ(family.SNMPGETCMNT, "zqcomm");
  EXPECT_STREQ(family.SNMPSETCMNT, "zqcomm");
  EXPECT_STREQ(family.SWREPPATH, init_.SWREPPATH);
  EXPECT_EQ(family.SubnetList, nullptr);
  EXPECT_STREQ(familyReq.model, "ZR5500");
  EXPECT_STREQ(familyReq.oidName, "OidSysDesc");
  EXPECT_STREQ(init_.SNMPGETCMNT, "public");  // the caller's block is untouched

  // A ZQGC value stored as plain text gives 0, and so does a missing one, which also sets err_ to
  // code 4000.
  SetIniValue("ZR5500", "ZQGC", "not scrambled");
  EXPECT_EQ(GetZQInitStruct(&init_, &family, nullptr, nullptr, &err_), 0);
  RemoveFamilyKey("ZQGC");
  // Clears err_ so the code checked next comes only from this call.
  err_ = {};
  EXPECT_EQ(GetZQInitStruct(&init_, &family, nullptr, nullptr, &err_), 0);
  EXPECT_EQ(err_.code, 4000);
}

TEST_F(ZQFamilyTest, TerminalsAreRecognisedByTheirSystemObjectIdentifier) {
  StartUnits();
  EXPECT_EQ(IsFamily(kFamilyUnit), 1);
  EXPECT_EQ(IsFamily(kMainUnit), 0);      // does not answer the family's community
  EXPECT_EQ(IsFamily(kUnitWith255), 1);   // "255" inside an address is no broadcast
  EXPECT_EQ(IsFamily(kUnitEnding255), 0); // a broadcast address is never asked
  EXPECT_EQ(IsFamily("0.0.0.0"), 0);

  // An address of the caller's subnet list is a broadcast address too.
  char subnet[] = "127.0.0.7";
  char* subnets[] = {subnet, nullptr};
  // The unit's own address is put in the subnet list, so IsZQUnit takes it for a broadcast address
  // and returns 0; clearing the list afterwards keeps the later checks unaffected.
  init_.SubnetList = subnets;
  EXPECT_EQ(IsFamily(kFamilyUnit), 0);
  init_.SubnetList = nullptr;

  // Changing the family's expected identifier in the SysObjID section means the same simulated
  // terminal no longer matches.
  SetIniValue("SysObjID", "ZR5500", ".1.3.6.1.4.1.32473.1.2.7");
  EXPECT_EQ(IsFamily(kFamilyUnit), 0);
}

TEST_F(ZQFamilyTest, NetSnmpsAgentIsRecognisedByTheFamilysObjectIdentifier) {
  // Both agents share one free UDP port, each on its own loopback address; the port is also set in
  // TOLMIRA_SNMP_AGENT_PORT before the agents start.
  const std::uint16_t port = tolmira::snmp::test::free_udp_port();
  setenv("TOLMIRA_SNMP_AGENT_PORT", std::to_string(port).c_str(), 1);
  const Snmpd family(root_.path() / "snmpd-family", kSnmpdFamily, port, kFamilyOid);
  const Snmpd other(root_.path() / "snmpd-other", kSnmpdOther, port, nullptr);
  EXPECT_EQ(IsFamily(kSnmpdFamily), 1);
  EXPECT_EQ(IsFamily(kSnmpdOther), 0);
}

TEST_F(ZQFamilyTest, TheClientRecordIsFilledFromTheTerminal) {
  StartUnits();
  MacIpEntry unit = Unit(kFamilyUnit, kFamilyMac);
  tag_CLIENTINFOA client{};
  ASSERT_EQ(GetZQClientInfo(&unit, &init_, &client, &err_), 1);
  // The simulator's value command answers "ok " and then the value; IMAGE must equal the
  // description after those three characters.
  const std::string description = sim_->command(std::string("value ") + kFamilyUnit + " OidSysDesc");
  ASSERT_EQ(description.rfind("ok ", 0), 0u) << description;
  EXPECT_EQ(std::string(client.IMAGE), description.substr(3));
  // In these expectations, SERIALNUM and CLNAME are the MAC text with ZQ and ZR in front.
  EXPECT_STREQ(client.SERIALNUM, "ZQ00A0C9000007");
  EXPECT_STREQ(client.CLNAME, "ZR00A0C9000007");
  EXPECT_STREQ(client.PLATFORM, "RMV");
  EXPECT_STREQ(client.MGMTTYPE, "MGT");

  // Once the simulator goes silent for gets of the serial number, GetZQClientInfo returns 5,
  // leaves SERIALNUM empty and still fills the other fields.
  ASSERT_EQ(sim_->command(std::string("fault ") + kFamilyUnit + " silent get under=EntOidZQSerialNumber").rfind("ok", 0),
            0u);
  tag_CLIENTINFOA partial{};
  EXPECT_EQ(GetZQClientInfo(&unit, &init_, &partial, &err_), 5);
  EXPECT_STREQ(partial.IMAGE, client.IMAGE);
  EXPECT_STREQ(partial.SERIALNUM, "");
  EXPECT_STREQ(partial.CLNAME, "ZR00A0C9000007");
  EXPECT_STREQ(partial.PLATFORM, "RMV");
}

TEST_F(ZQFamilyTest, AMessageNamesItsSender) {
  StartUnits();
  MacIpEntry unit = Unit(kFamilyUnit, kFamilyMac);
  // The value stored under EntOidZQMessage must equal ZQMessageText for the effective user's name
  // and this host's name.
  ASSERT_EQ(SendZQMessage(&unit, &init_, "Back in five minutes", &err_), 1);
  char host[256] = {};
  // Passing sizeof host - 1 keeps the zeroed last byte, so host stays terminated even if
  // gethostname truncates the name.
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  const passwd* user = getpwuid(geteuid());
  ASSERT_NE(user, nullptr);
  const std::string value = sim_->command(std::string("value ") + kFamilyUnit + " EntOidZQMessage");
  EXPECT_EQ(value, "ok " + ZQMessageText("Back in five minutes", user->pw_name, host));

  err_ = {};
  // An empty message is refused: the result is 0 and err_ holds code 2001.
  EXPECT_EQ(SendZQMessage(&unit, &init_, "", &err_), 0);
  EXPECT_EQ(err_.code, 2001);
}

TEST(ZQMessageText, NamesTheSenderOrAdminAndIsCut) {
  EXPECT_EQ(ZQMessageText("hi", "ops", "server1"), "From ops@server1 >>> hi");
  // An empty user name or an empty host name gives the ADMIN form instead.
  EXPECT_EQ(ZQMessageText("hi", "", "server1"), "From ADMIN >>> hi");
  EXPECT_EQ(ZQMessageText("hi", "ops", ""), "From ADMIN >>> hi");
  // A 300-character message is cut so the whole text, prefix included, is 254 characters long.
  const std::string cut = ZQMessageText(std::string(300, 'x'), "ops", "server1");
  EXPECT_EQ(cut.size(), 254u);
  EXPECT_EQ(cut.substr(0, 23), "From ops@server1 >>> xx");
}

TEST_F(ZQFamilyTest, ARebootWithTheWatchOffIsOnlyRequested) {
  StartUnits();
  SetIniValue("ZR5500", "RBEnable", "Off");
  MacIpEntry unit = Unit(kFamilyUnit, kFamilyMac);
  // With RBEnable Off, RebootZQUnit returns 1 after a single restart request, as the simulator's
  // restart counter shows.
  EXPECT_EQ(RebootZQUnit(&unit, &init_, &err_), 1);
  EXPECT_EQ(sim_->counters(kFamilyUnit)["restarts"], 1u);
}

TEST_F(ZQFamilyTest, TheWatchNeedsItsSettingsAndFailsForATerminalThatNeverGoesDown) {
  MacIpEntry unit = Unit(kFamilyUnit);
  RemoveFamilyKey("RBEnable");  // missing: the watch runs
  RemoveFamilyKey("PingTO");
  // With PingTO missing, the watch gives 0.
  EXPECT_EQ(WaitZQReboot(&unit, &init_, &err_), 0);
  SetIniValue("ZR5500", "PingTO", "200");
  SetIniValue("ZR5500", "PingWait", "100");
  SetIniValue("ZR5500", "RBFail", "0");
  EXPECT_EQ(WaitZQReboot(&unit, &init_, &err_), 0);  // a loopback address always answers
}

TEST(WatchZQReboot, CountsThePausesOfEachPhaseInWholeSeconds) {
  struct Case {
    std::string pings;  // '1' answered, '0' silent, in order; silent after the end
    int pingWaitMs;
    int failSeconds;
    int result;
    int pausedMs;
  };
  const std::vector<Case> cases = {
      {"", 1000, 60, 0, 61000},             // never back: 61 pauses of the second phase
      {std::string(100, '1'), 1000, 60, 0, 61000},  // never down
      {"1110001", 1000, 60, 1, 5000},       // down after 3, back after 2 more pauses
      {"0" + std::string(20, '0') + "1", 1000, 60, 1, 20000},
      {"001", 0, 60, 1, 1},                 // a pause of nothing counts as one millisecond
      {"11", 300, 0, 0, 600 + 1200},        // 0.6 s up is within 0 whole seconds; 1.2 s down is not
  };
  for (const Case& c : cases) {
    std::size_t next = 0;
    int paused = 0;
    // The ping reads the next character of the script and counts the end of the script as silent;
    // the pause only adds up milliseconds, so the test measures the waiting without sleeping.
    const ZQRebootWatch watch{[&] { return next < c.pings.size() && c.pings[next++] == '1'; },
                              [&](int milliseconds) { paused += milliseconds; }};
    EXPECT_EQ(WatchZQReboot(watch, c.pingWaitMs, c.failSeconds), c.result) << c.pings;
    EXPECT_EQ(paused, c.pausedMs) << c.pings;
  }
}

TEST(IsZQInList, FindsTheFamilysTagInAnyCase) {
  char zq[] = "zQ";
  char klx[] = "KLX";
  char* with[] = {klx, zq, nullptr};
  char* without[] = {klx, nullptr};
  // Both the mixed-case "zQ" and a list that lacks the tag are checked, and a null list gives 0.
  EXPECT_EQ(IsZQInList(with, nullptr), 1);
  EXPECT_EQ(IsZQInList(without, nullptr), 0);
  EXPECT_EQ(IsZQInList(nullptr, nullptr), 0);
}

}  // namespace
