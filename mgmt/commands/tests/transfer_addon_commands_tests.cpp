// The transfer and add-on commands through ProcCommand against the
// management service's parts and a simulated terminal, each test in a
// network namespace of its own: the terminal sends the traps that end its
// transfers and restarts to the server address it is told, the first
// interface up that is not loopback, which there is the unit's own address,
// the sender the service requires.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "mgmt/commands/CommandTrace.h"
#include "mgmt/commands/Dunfrel.h"
#include "mgmt/service/MacIpTable.h"
#include "mgmt/service/RpcServing.h"
#include "mgmt/service/tests/hovlet_fixture.h"
#include "mgmt/service/tests/support/TestService.h"
#include "platform/profile/profile.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"
#include "services/common/password_scrambler.h"

namespace {

using hovlet_testing::Address;
using hovlet_testing::Mac;

constexpr const char* kUnit = "10.250.0.1";
constexpr const char* kMac = "00A0C9000001";

std::string Scrambled(const char* plain) {
  return tolmira::text::narrow(ScramblePassword(tolmira::text::widen(std::string_view(plain))));
}

class TransferAddOnCommandTest : public hovlet_testing::HovletTest {
 protected:
  TransferAddOnCommandTest() {
    SetMode(0, 1);  // failure texts reach the error records
    init_.SNMPQRYTIMEOUT = 300;
    netns_.run({"/usr/sbin/ip", "link", "add", "sv0", "type", "veth", "peer", "name", "sv1"});
    netns_.run({"/usr/sbin/ip", "addr", "add", std::string(kUnit) + "/24", "dev", "sv0"});
    netns_.run({"/usr/sbin/ip", "link", "set", "sv0", "up"});
    netns_.run({"/usr/sbin/ip", "link", "set", "sv1", "up"});
  }

  ~TransferAddOnCommandTest() override {
    service_.reset();
    sim_.reset();
  }

  // The unit with its traps to the service's listener, the service serving
  // the library, and the unit's address known to it.
  void StartUnit() {
    ASSERT_TRUE(netns_.inside([&] {
      StartParts();
      return true;
    }));
  }

  void StartParts() {
    const char* address = kUnit;
    const std::uint16_t trapPort = StartListener();
    tolmira::testing::TermsimOptions options;
    options.units = {{address, kMac, "KLX4100", {}}};
    options.trapHost = "127.0.0.1";
    options.trapPort = trapPort;
    sim_ = std::make_unique<tolmira::testing::Termsim>(options);
    setenv("TOLMIRA_SNMP_AGENT_PORT", std::to_string(sim_->snmp_port()).c_str(), 1);
    MGTRpcManagers managers = HovletManagers();
    managers.StopServer_RPC = nullptr;
    service_ = std::make_unique<hovlet_testing::RunningService>(managers);
    ASSERT_EQ(Store({}, {hovlet_testing::Range(address, address)}), 1);
    ASSERT_EQ(AddMacIpToTable(Mac(kMac), Address(address), static_cast<std::int32_t>(std::time(nullptr))), 1);
  }

  int Run(const char* code, const std::string& params) {
    CommandStruct cmd{};
    tolmira::text::copy_bounded(cmd.code, std::string_view(code));
    tolmira::text::copy_bounded(cmd.delimiter, ",");
    std::string text = params;
    cmd.params = text.data();
    return netns_.inside([&] { return ProcCommand(kMac, &cmd, &err_); });
  }

  std::string Control(const std::string& line) {
    return netns_.inside([&] { return sim_->command(line); });
  }

  std::string Value(const char* oid) {
    const std::string reply = Control(std::string("value ") + kUnit + " " + oid);
    EXPECT_EQ(reply.rfind("ok ", 0), 0u) << reply;
    return reply.size() > 3 ? reply.substr(3) : std::string();
  }

  tolmira::net::testing::NetworkNamespace netns_;
  std::unique_ptr<hovlet_testing::RunningService> service_;
};

TEST_F(TransferAddOnCommandTest, FirmwareIsSentFromTheServerPath) {
  StartUnit();
  ASSERT_EQ(tolmira::profile::delete_key(tolmira::fs::PathText(RepositoryFolder() / "MGT.INI"), L"FTP", L"Path"),
            ERROR_SUCCESS);
  ASSERT_EQ(Run("SF", "FTP,ftp.local,admin," + Scrambled("s3cret") + ",cefirmware,fw\\img\\a.bin"), 1) << err_.text;
  EXPECT_EQ(Value("EntOidXferSource"), "/fw/img/a.bin");
  EXPECT_EQ(Value("EntOidXferDest"), "fw.bin");
  EXPECT_EQ(Value("EntOidXferServer"), "ftp.local");
  EXPECT_EQ(Value("EntOidXferUserName"), "admin");
  EXPECT_EQ(Value("EntOidXferPassWord"), "s3cret");
}

TEST_F(TransferAddOnCommandTest, ConfigurationGoesBothWaysInTheFtpFolder) {
  StartUnit();
  SetIniValue("FTP", "Path", "configs");
  const std::string server = "ftp,ftp.local,admin," + Scrambled("pw") + ",";
  ASSERT_EQ(Run("SF", server + "Pryxconfig,t1.reg,append"), 1) << err_.text;
  EXPECT_EQ(Value("EntOidXferSource"), "/configs/t1.reg");
  EXPECT_EQ(Value("EntOidXferDest"), "Setting.reg");

  ASSERT_EQ(Run("GF", server + "CEConfig,t1.reg"), 1) << err_.text;
  EXPECT_EQ(Value("EntOidXferSource"), "setting.reg");
  EXPECT_EQ(Value("EntOidXferDest"), "/configs/t1.reg");
}

TEST_F(TransferAddOnCommandTest, AFailedTransferReportsTheTerminalsCode) {
  StartUnit();
  ASSERT_EQ(Control(std::string("fault ") + kUnit + " xfer-error 3"), "ok");
  EXPECT_EQ(Run("GF", "ftp,ftp.local,admin," + Scrambled("pw") + ",CEConfig,t1.reg"), 0);
  EXPECT_EQ(err_.code, 4703);
}

TEST_F(TransferAddOnCommandTest, RefusedTransfersStartNothing) {
  StartUnit();
  const std::string server = "ftp,ftp.local,admin," + Scrambled("pw") + ",";
  struct Case {
    const char* code;
    std::string params;
    int errorCode;
    const char* text;
  };
  const Case cases[] = {
      {"SF", server + "CEconfig,t1.reg", 1200, "SFProc: Append or replace not specified"},
      {"SF", server + "CEconfig,t1.reg,merge", 1200, "SFProc: Append or replace not specified"},
      {"SF", "ftp,ftp.local,admin,,CEfirmware,a.bin", 1002, "SFProc (Firmware):FTP password could not be decrypted"},
      {"SF", "ftp,ftp.local,admin,XYZ,CEconfig,a.reg,replace", 1002,
       "SFProc (Config):FTP password could not be decrypted"},
      {"SF", server + "CEfirmware", 1200, "SFProc: Insufficient parameters"},
      {"SF", "tftp,ftp.local,admin,,CEfirmware,a.bin", 1003, "SFproc: connection type not valid"},
      {"SF", server + "CEimage,a.bin", 1200, "SFProc: Firmware or Config not specified"},
      {"SF", server + "CEfirmware,fw\\..\\..\\etc\\a.bin", 1217, "SFProc: file path may not leave the FTP folder"},
      {"GF", server + "Pryxfirmware,t1.reg", 1200, "GFProc: config not specified"},
      {"GF", "ftp,ftp.local,admin,0,CEConfig,t1.reg", 1002, "GFProc:FTP password could not be decrypted"},
      {"GF", server + "CEConfig,../t1.reg", 1217, "GFProc: file path may not leave the FTP folder"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.code, c.params), 0) << c.params;
    EXPECT_EQ(err_.code, c.errorCode) << c.params;
    EXPECT_STREQ(err_.text, c.text) << c.params;
  }
  const std::string counters = Control(std::string("counters ") + kUnit);
  EXPECT_EQ(counters.find("transfers="), std::string::npos) << counters;
}

TEST(CommandTrace, TheFtpPasswordIsHidden) {
  EXPECT_EQ(TracedParameters("sf", ",", "ftp,srv,u,9E9D9C,CEfirmware,a.bin"), "ftp,srv,u,********,CEfirmware,a.bin");
  EXPECT_EQ(TracedParameters("GF", ";", "ftp;srv;u;9E;CEConfig;a.reg"), "ftp;srv;u;********;CEConfig;a.reg");
  EXPECT_EQ(TracedParameters("SF", ",", "ftp,srv"), "ftp,srv");
  EXPECT_EQ(TracedParameters("SC", ",", "a,b,c,d"), "a,b,c,d");
}

TEST_F(TransferAddOnCommandTest, AddOnVersionsCompare) {
  StartUnit();
  struct Case {
    const char* params;
    int result, errorCode;
  };
  // ICA is installed with build 102.
  const Case cases[] = {
      {"ICA,>,100", 1, 0},   {"ICA,=,102", 1, 0},   {"ICA,<,103", 1, 0},          {"ICA,!=,103", 1, 0},
      {"ICA,!=,102", 0, 1206}, {"ICA,>,102", 0, 1206}, {"Missing,=,1", 0, 1212}, {"ICA,=", 0, 1200},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run("CV", c.params), c.result) << c.params;
    EXPECT_EQ(err_.code, c.errorCode) << c.params;
  }
}

TEST_F(TransferAddOnCommandTest, AddOnListIsStoredOnlyInTheRepository) {
  StartUnit();
  EXPECT_EQ(Run("AO", "xxxGetxxxListxxxOnlyxxx"), 1) << err_.text;
  EXPECT_FALSE(std::filesystem::exists(RepositoryFolder() / "xxxGetxxxListxxxOnlyxxx"));

  ASSERT_EQ(Run("AO", "lists\\addons.ini"), 1) << err_.text;
  EXPECT_TRUE(std::filesystem::exists(RepositoryFolder() / "lists" / "addons.ini"));
  EXPECT_EQ(Run("AO", "..\\addons.ini"), 0);
  EXPECT_EQ(err_.code, 2003);
}

TEST_F(TransferAddOnCommandTest, FactoryResetReturnsOnceRequested) {
  StartUnit();
  EXPECT_EQ(Run("DF", "Everything"), 0);
  EXPECT_EQ(err_.code, 1200);
  EXPECT_STREQ(err_.text, "DFPROC: GkeyReset or CEAddon parameter not specified");
  EXPECT_EQ(Run("DF", "CEAddOn"), 0);
  EXPECT_STREQ(err_.text, "DFProc: Insufficient parameters");
  EXPECT_EQ(Run("DF", "CEAddOn,Missing"), 0);
  EXPECT_EQ(err_.code, 1212);
  EXPECT_EQ(Run("DF", "GkeyReset"), 1) << err_.text;
}

TEST_F(TransferAddOnCommandTest, AnAddOnIsDeletedOnceTheTerminalRestarted) {
  StartUnit();
  EXPECT_EQ(Run("DF", "PryxAddOn,RDP"), 1) << err_.text;
  EXPECT_EQ(Run("CV", "RDP,=,55"), 0);
  EXPECT_EQ(err_.code, 1212);
}

}  // namespace
