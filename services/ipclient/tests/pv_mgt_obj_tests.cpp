// Management scripts through the wide management library against the
// management service's parts and simulated terminals on loopback.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "mgmt/commands/Dunfrel.h"
#include "mgmt/service/discovery/MacIpTable.h"
#include "mgmt/service/rpc/RpcServing.h"
#include "testing/mgmt/hovlet_fixture.h"
#include "testing/mgmt/TestService.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"
#include "services/dbif/VoskRecords.h"
#include "services/ipclient/brantock_globals.h"
#include "services/ipclient/script/pv_mgt_obj.h"
#include "services/ipclient/tests/script_test_support.h"

namespace {

namespace fs = std::filesystem;
using tolmira::text::narrow;
using tolmira::text::widen;

// The simulator sends its traps from 127.0.0.1.
constexpr const char* kUnit = "127.0.0.1";
constexpr const char* kMac = "00A0C9000001";
// A terminal of the second family, which answers only its own community.
constexpr const char* kZqUnit = "127.0.0.2";
constexpr const char* kZqMac = "00A0C9000002";
constexpr int kMessageChars = 512;

class MgtScriptTest : public hovlet_testing::HovletTest {
 protected:
  MgtScriptTest() {
    SetMode(0, 1);  // failure texts reach the error records
    const std::uint16_t trapPort = StartListener();
    tolmira::testing::TermsimOptions options;
    options.units = {{kUnit, kMac, "KLX4100", {}}, {kZqUnit, kZqMac, "ZR5500", {}}};
    options.trapPort = trapPort;
    sim_ = std::make_unique<tolmira::testing::Termsim>(options);
    setenv("TOLMIRA_SNMP_AGENT_PORT", std::to_string(sim_->snmp_port()).c_str(), 1);
    MGTRpcManagers managers = HovletManagers();
    managers.StopServer_RPC = nullptr;
    m_service = std::make_unique<hovlet_testing::RunningService>(managers);
    EXPECT_EQ(Store({}, {hovlet_testing::Range(kUnit, kZqUnit)}), 1);
    for (const auto& [address, mac] : {std::pair{kUnit, kMac}, std::pair{kZqUnit, kZqMac}}) {
      EXPECT_EQ(AddMacIpToTable(hovlet_testing::Mac(mac), hovlet_testing::Address(address),
                                static_cast<std::int32_t>(std::time(nullptr))),
                1);
    }
    SetDeliveryType(L"FTP");
    SetGlobalFTPServer(L"ftp.global.example");
    SetGlobalFTPUID(L"globaluser");
    SetGlobalFTPPWD(L"secret");
  }

  ~MgtScriptTest() override {
    MGTSetKnownNetworks(nullptr, nullptr);
    m_service.reset();
  }

  struct Outcome {
    int result;
    std::string message;
  };
  Outcome Run(const std::vector<std::string>& lines, const char* name = "Pkg1.tsp") {
    tag_CLIENTINFO client;
    return RunFor(kMac, client, lines, name);
  }
  // The script for the client of the record.
  Outcome RunFor(const char* mac, tag_CLIENTINFO& client, const std::vector<std::string>& lines,
                 const char* name = "Pkg1.tsp") {
    const fs::path script = WriteScript(root_.path(), name, lines);
    std::array<wchar_t, kMessageChars> message{};
    const int result = m_object.PivoExecScript(widen(mac).c_str(), widen(script.string()).c_str(), 0, message.data(),
                                               kMessageChars, nullptr, &client);
    return {result, narrow(message.data())};
  }

  std::string Value(const char* oid, const char* unit = kUnit) {
    const std::string reply = sim_->command(std::string("value ") + unit + " " + oid);
    EXPECT_EQ(reply.rfind("ok ", 0), 0u) << reply;
    return reply.size() > 3 ? reply.substr(3) : std::string();
  }

  std::unique_ptr<hovlet_testing::RunningService> m_service;
  PV_MGT_Obj m_object;
};

TEST_F(MgtScriptTest, LinesGoToTheManagementLibrary) {
  // The unit runs "TermOS 3.0", build "0430.001", with 64 megabytes.
  const Outcome done = Run({"co \"TermOS\"", "CR \"65536\"", "SC \"T1\" \"Helpdesk\" \"Room 4\" \"c1\" \"c2\" \"c3\""});
  EXPECT_EQ(done.result, kScriptSucceeded) << done.message;
  EXPECT_EQ(done.message, "");
  EXPECT_EQ(Value("OidSysContact"), "Helpdesk");
  EXPECT_EQ(Value("OidSysLocation"), "Room 4");

  const Outcome failed = Run({"CO \"TermOS\"", "CI \"0431\"", "WL"});
  EXPECT_EQ(failed.result, kScriptFailed);
  EXPECT_EQ(failed.message.rfind("Error on Line: 2 - MGT Error Type: ", 0), 0u) << failed.message;
  EXPECT_NE(failed.message.find(", Error Number: 1204, Error Data:  CI: There is a mismatch on the build number"),
            std::string::npos)
      << failed.message;

  // An argument without quotes ends the list; the line is still sent.
  const Outcome unquoted = Run({"SC \"T2\" Helpdesk \"Room 4\" \"c1\" \"c2\" \"c3\""});
  EXPECT_NE(unquoted.message.find("Error Number: 1200, Error Data: SCProc: Insufficient parameters"), std::string::npos)
      << unquoted.message;

  const Outcome unknown = Run({"; comment", "zz \"a\""});
  EXPECT_EQ(unknown.message.rfind("Error on Line: 1 - MGT Error Type: ", 0), 0u) << unknown.message;
  EXPECT_NE(unknown.message.find("Error Number: 1000"), std::string::npos) << unknown.message;
}

// This process has not asked the second family's terminal before: it
// learns the terminal's family from its client record, whose OS discovery
// set, and sends the message in that family's community without a query
// in the main family's first (which the terminal leaves unanswered until
// it times out).
TEST_F(MgtScriptTest, TheClientRecordTellsTheLibraryTheTerminalFamily) {
  tag_CLIENTINFO zq;
  tolmira::text::copy_bounded(zq.OS, L"zq");
  const Outcome sent = RunFor(kZqMac, zq, {"LU \"Closing at six\""});
  EXPECT_EQ(sent.result, kScriptSucceeded) << sent.message;
  std::map<std::string, std::uint64_t> counters = sim_->counters(kZqUnit);
  EXPECT_EQ(counters["messages"], 1u);
  EXPECT_EQ(counters["bad_community"], 0u);
}

TEST_F(MgtScriptTest, EmptyAndUnreadableScripts) {
  const Outcome empty = Run({});
  EXPECT_EQ(empty.result, kScriptSucceeded);
  EXPECT_EQ(empty.message, "No script commands to process");

  std::array<wchar_t, kMessageChars> message{};
  EXPECT_EQ(m_object.PivoExecScript(widen(kMac).c_str(), L"/no/such/Pkg1.tsp", 0, message.data(), kMessageChars,
                                    nullptr, nullptr),
            kScriptFailed);
  EXPECT_STREQ(message.data(), kScriptUnreadableMessage);
}

// The FTP password reaches the library scrambled: it unscrambles it and goes
// on to the next check (an SF of a configuration must say how to apply it).
TEST_F(MgtScriptTest, TransferLinesCarryTheScrambledPassword) {
  const Outcome sent = Run({"SF \"Pryxconfig\" \"cfg\\Setting.reg\""});
  EXPECT_EQ(sent.result, kScriptFailed);
  EXPECT_NE(sent.message.find("Error Number: 1200, Error Data: SFProc: Append or replace not specified"),
            std::string::npos)
      << sent.message;
  const Outcome fetched = Run({"GF \"Other\" \"cfg\\Setting.reg\""});
  EXPECT_NE(fetched.message.find("Error Number: 1200, Error Data: GFProc: config not specified"), std::string::npos)
      << fetched.message;
}

// What the library received, as its trace shows it (the password hidden).
TEST_F(MgtScriptTest, TransferTokensFallBackToTheGlobalSettings) {
  SetMode(1, 0);
  m_object.SetFileTransferInfo(L"", L"ownuser", L"ownsecret");
  Run({"SF \"Pryxconfig\" \"cfg\\Setting.reg\""});
  bool traced = false;
  for (const std::string& text : TakeVisualTexts()) {
    if (text.find("Command: SF") == std::string::npos) continue;
    traced = true;
    EXPECT_NE(text.find("Delimiter: \""), std::string::npos) << text;
    EXPECT_NE(text.find("FTP\"ftp.global.example\"ownuser\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"Pryxconfig\"cfg\\Setting.reg"), std::string::npos) << text;
    EXPECT_EQ(text.find("ownsecret"), std::string::npos) << text;
  }
  EXPECT_TRUE(traced);
}

}  // namespace
