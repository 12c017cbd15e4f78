// The wide-character build end to end, as the services use it: MGTInit, a
// discovery by broadcast and the units it found, then the settings,
// firmware, reboot and shut-down commands through ProcCommand, against the
// program Hovlet and simulated terminals. Everything runs in a network
// namespace of the test's own, where the server and the terminals share a
// subnet on one end of a veth pair and use the standard SNMP ports; no
// packet leaves the namespace.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/password_scrambler.h"
#include "mgmt/commands/Dunfrel.h"
#include "mgmt/commands/tests/server_interface.h"
#include "testing/mgmt/HovletProcess.h"
#include "testing/snmp/cobbrel_fixture.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"
#include "testing/termsim/process/termsim_process.h"

namespace {

using tolmira::text::copy_bounded;
using tolmira::text::field_view;

// The terminal at the server's own address is the one whose traps count:
// the service takes a trap only from the address its sender claims, and the
// simulator's traps to the server leave from the server's address.
constexpr const char* kUnit = "10.250.0.1";
constexpr const wchar_t* kMac = L"00A0C9000001";
constexpr const char* kOtherUnit = "10.250.0.3";
constexpr const wchar_t* kOtherMac = L"00A0C9000003";
constexpr const wchar_t* kSubnetBroadcast = L"10.250.0.255";
constexpr std::uint16_t kStandardAgentPort = 161;

// While the service still discovers, the caller looks again a moment later.
constexpr int kDiscoveryLooks = 600;
constexpr auto kDiscoveryLookPause = std::chrono::milliseconds(100);

class EndToEndTest : public cobbrel_testing::CobbrelTest {
 protected:
  EndToEndTest() {
    WriteRepositoryFile("MGT.INI", cobbrel_testing::ReadFile(tolmira::testing::termsim_fixture_mgt_ini()));
    dunfrel_testing::AddServerInterface(netns_, {kUnit, kOtherUnit});
    tolmira::testing::TermsimOptions options;
    options.units = {{kUnit, tolmira::text::narrow(kMac), "KLX4100", {"kver=none"}},
                     {kOtherUnit, tolmira::text::narrow(kOtherMac), "KLX4100", {}}};
    options.snmpPort = kStandardAgentPort;
    options.mgtIniPorts = true;
    options.extraArguments = {"--broadcast", tolmira::text::narrow(kSubnetBroadcast)};
    sim_ = netns_.inside([&] { return std::make_unique<tolmira::testing::Termsim>(options); });
    hovlet_ = netns_.inside([] { return std::make_unique<hovlet_testing::HovletProcess>(std::vector<std::string>{}); });
    EXPECT_TRUE(hovlet_->AwaitLines({"MGT_TrapSvc: KDV Service Succeded", "MGT_RPCSvc: KDV Service Succeded"}));
  }

  // Stores the parameters with the subnet in the service, as the services
  // do at their start.
  int Init() {
    InitStructW init{};
    copy_bounded(init.SWREPPATH, L"C:\\Repository");
    copy_bounded(init.SNMPGETCMNT, L"public");
    copy_bounded(init.SNMPSETCMNT, L"private");
    init.SNMPQRYTIMEOUT = 1;
    std::wstring subnet = kSubnetBroadcast;
    wchar_t* subnets[] = {subnet.data(), nullptr};
    return MGTInit(&init, subnets, nullptr, &err_);
  }

  // Runs one command, "," between the parameters; params null for none.
  int Run(const wchar_t* code, const wchar_t* params, const wchar_t* mac = kMac) {
    CommandStructW cmd{};
    copy_bounded(cmd.code, code);
    copy_bounded(cmd.delimiter, L",");
    std::wstring text = params != nullptr ? params : L"";
    cmd.params = params != nullptr ? text.data() : nullptr;
    return netns_.inside([&] { return ProcCommand(mac, &cmd, &err_); });
  }

  // One call of GetDiscoveryInfo with the OEM ids and the texts.
  int Next(tag_CLIENTINFOW& record, std::int32_t oemId, std::vector<std::wstring> texts) {
    std::int32_t oemIds[] = {oemId};
    DiscoveryFilter filter{oemIds, 1};
    std::vector<wchar_t*> list;
    for (std::wstring& text : texts) list.push_back(text.data());
    list.push_back(nullptr);
    return netns_.inside([&] { return GetDiscoveryInfo(&record, &filter, list.data(), &err_); });
  }

  // The units of the discovery that the filter and the list want, collected
  // until the service reports the discovery over.
  std::vector<tag_CLIENTINFOW> Discovered() {
    std::vector<tag_CLIENTINFOW> units;
    for (int look = 0; look < kDiscoveryLooks; ++look) {
      tag_CLIENTINFOW record{};
      const int result = Next(record, 3, {L"TermOS", L"CE"});
      if (result == 1 || result == 5) {
        units.push_back(record);
      } else if (result == 2) {
        std::this_thread::sleep_for(kDiscoveryLookPause);
      } else {
        EXPECT_EQ(result, 3) << Text();
        return units;
      }
    }
    ADD_FAILURE() << "the discovery did not end";
    return units;
  }

  // A variable of the terminal at kUnit as the simulator shows it.
  std::string Value(const char* oid) {
    const std::string reply = sim_->command(std::string("value ") + kUnit + " " + oid);
    EXPECT_EQ(reply.rfind("ok ", 0), 0u) << reply;
    return reply.size() > 3 ? reply.substr(3) : std::string();
  }

  std::uint64_t Count(const char* counter) { return sim_->counters(kUnit)[counter]; }

  std::string Text() const { return tolmira::text::narrow(err_.text); }

  // Declared first: the programs end before their namespace.
  tolmira::net::testing::NetworkNamespace netns_;
  std::unique_ptr<tolmira::testing::Termsim> sim_;
  std::unique_ptr<hovlet_testing::HovletProcess> hovlet_;
  ErrorStructW err_{};
};

TEST_F(EndToEndTest, DiscoverSetUpUpdateRebootAndShutDownThroughTheWideLibrary) {
  // Until MGTInit the service holds no parameters.
  EXPECT_EQ(Run(L"SC", L"a,b,c,d,e,f"), 0);
  EXPECT_EQ(err_.code, 3000);
  ASSERT_EQ(Init(), 1) << err_.type << " " << err_.code;
  ASSERT_EQ(Run(L"DX", L"On"), 1) << Text();  // failure texts reach the error records

  ASSERT_EQ(Run(L"DS", L"Broadcast", L""), 1) << Text();
  const std::vector<tag_CLIENTINFOW> units = Discovered();
  ASSERT_EQ(units.size(), 2u);
  EXPECT_EQ(field_view(units[0].CLMACADD), kMac);
  EXPECT_EQ(field_view(units[0].IPADDR), tolmira::text::widen(kUnit));
  EXPECT_EQ(field_view(units[0].OS), L"CE");
  EXPECT_EQ(units[0].CLIENTID, -1);  // a terminal without OEM id
  EXPECT_EQ(field_view(units[1].CLMACADD), kOtherMac);
  EXPECT_EQ(field_view(units[1].IPADDR), tolmira::text::widen(kOtherUnit));

  // The identity fields go to the terminal and come back in its record.
  ASSERT_EQ(Run(L"SC", L"Kasse 1,Helpdesk,B\u00fcro 4,c1,c2,c3"), 1) << Text();
  EXPECT_EQ(Value("OidSysContact"), "Helpdesk");
  tag_CLIENTINFOW record{};
  ASSERT_EQ(Next(record, 9999, {kMac, tolmira::text::widen(kUnit)}), 1) << Text();
  EXPECT_EQ(field_view(record.CLNAME), L"KASSE 1");  // a terminal with a domain name: upper case
  EXPECT_EQ(field_view(record.CONTACT), L"Helpdesk");
  EXPECT_EQ(field_view(record.LOCATION), L"B\u00fcro 4");
  EXPECT_EQ(field_view(record.CUSTOM3), L"c3");

  ASSERT_EQ(Run(L"SN", L"0,10.250.0.1,255.255.255.0,10.250.0.254,2,1,corp.example,10.250.0.53,,0,,"), 1) << Text();
  EXPECT_EQ(Value("EntOidDHCPEnable"), "0");
  EXPECT_EQ(Value("EntOidSubNetMask"), "255.255.255.0");
  EXPECT_EQ(Value("EntOidGateway"), "10.250.0.254");
  EXPECT_EQ(Value("EntOidDNSEnable"), "1");
  EXPECT_EQ(Value("EntOidDefaultDomain"), "corp.example");
  EXPECT_EQ(Value("EntOidDNSPrimaryServer"), "10.250.0.53");

  // The transfer ends with the terminal's trap, which the service stores.
  const std::wstring firmware = L"ftp,10.250.0.1,admin," + ScramblePassword(L"s3cret") + L",CEfirmware,images\\a.bin";
  ASSERT_EQ(Run(L"SF", firmware.c_str()), 1) << Text();
  EXPECT_EQ(Value("EntOidXferSource"), "/fw/images/a.bin");
  EXPECT_EQ(Value("EntOidXferDest"), "fw.bin");
  EXPECT_EQ(Value("EntOidXferPassWord"), "s3cret");
  EXPECT_EQ(Count("transfers"), 1u);

  ASSERT_EQ(Run(L"RB", nullptr), 1) << Text();  // the start trap came
  EXPECT_GE(Count("restarts"), 1u);

  // Switched off, the terminal answers neither SNMP nor a ping.
  netns_.run({"/usr/sbin/sysctl", "-q", "-w", "net.ipv4.icmp_echo_ignore_all=1"});
  ASSERT_EQ(Run(L"SD", nullptr), 1) << Text();
  EXPECT_EQ(err_.code, 4011);
  EXPECT_EQ(Count("shutdowns"), 1u);
  EXPECT_EQ(hovlet_->Stop(), 0);
}

}  // namespace
