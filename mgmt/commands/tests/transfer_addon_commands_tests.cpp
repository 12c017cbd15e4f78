// The transfer and add-on commands through ProcCommand against the
// management service's parts and a simulated terminal, each test in a
// network namespace of its own: the terminal sends the traps that end its
// transfers and restarts to the server address it is told, the first
// interface up that is not loopback, which there is the unit's own address,
// the sender the service requires.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/password_scrambler.h"
#include "mgmt/commands/handlers/CommandTrace.h"
#include "mgmt/commands/tests/command_fixture.h"
#include "mgmt/commands/tests/server_interface.h"
#include "platform/profile/profile.h"
#include "platform/text/text.h"

namespace {

using dunfrel_testing::kMac;

// The unit's address on the veth end inside the test's namespace, which is also the server address
// the terminal is told.
constexpr const char* kUnit = "10.250.0.1";
// 20 seconds in milliseconds, stored as SNMPQRYTIMEOUT.
constexpr int kAnswerTimeoutMs = 20000;

// Gives a password parameter in the scrambled form that the commands decrypt, going through wide
// text and back to narrow.
std::string Scrambled(const char* plain) {
  return tolmira::text::narrow(ScramblePassword(tolmira::text::widen(std::string_view(plain))));
}

class TransferAddOnCommandTest : public dunfrel_testing::CommandTest {
 protected:
  // The interface is added here, before any unit or service starts inside the namespace.
  TransferAddOnCommandTest() {
    dunfrel_testing::AddServerInterface(netns_, {kUnit});
    // The unit answers every request, so the time-out bounds only a fault:
    // a loaded machine may take far longer than the fixture's 300 ms.
    init_.SNMPQRYTIMEOUT = kAnswerTimeoutMs;
  }

  // The simulator ends before the namespace does.
  ~TransferAddOnCommandTest() override { sim_.reset(); }

  // The unit with its traps to the service's listener, the service serving
  // the library, and the unit's address known to it.
  void StartUnit() {
    // Simulator, service and address entry all start inside the namespace, so they run on its
    // network; the lambda returns true as the result of inside.
    ASSERT_TRUE(netns_.inside([&] {
      StartUnits({{kUnit, kMac, "KLX4100", {}}});
      Know(kUnit, kMac);
      return true;
    }));
  }

  // Commands run inside the namespace too, and params.c_str() stays valid for the whole call.
  int Run(const char* code, const std::string& params) {
    return netns_.inside([&] { return CommandTest::Run(code, params.c_str()); });
  }

  std::string Value(const char* oid) { return CommandTest::Value(kUnit, oid); }

  tolmira::net::testing::NetworkNamespace netns_;
};

TEST_F(TransferAddOnCommandTest, FirmwareIsSentFromTheServerPath) {
  StartUnit();
  ASSERT_EQ(tolmira::profile::delete_key(tolmira::fs::PathText(RepositoryFolder() / "MGT.INI"), L"FTP", L"Path"),
            ERROR_SUCCESS);
  // "fw\img\a.bin" arrives as "/fw/img/a.bin": backslashes become slashes from the root. Firmware
  // always lands as fw.bin, and the terminal gets the password unscrambled.
  ASSERT_EQ(Run("SF", "FTP,ftp.local,admin," + Scrambled("s3cret") + ",cefirmware,fw\\img\\a.bin"), 1) << err_.text;
  EXPECT_EQ(Value("EntOidXferSource"), "/fw/img/a.bin");
  EXPECT_EQ(Value("EntOidXferDest"), "fw.bin");
  EXPECT_EQ(Value("EntOidXferServer"), "ftp.local");
  EXPECT_EQ(Value("EntOidXferUserName"), "admin");
  EXPECT_EQ(Value("EntOidXferPassWord"), "s3cret");
}

TEST_F(TransferAddOnCommandTest, ConfigurationGoesBothWaysInTheFtpFolder) {
  StartUnit();
  // The Path "configs" is put in front of the file name in both directions.
  SetIniValue("FTP", "Path", "configs");
  const std::string server = "ftp,ftp.local,admin," + Scrambled("pw") + ",";
  // The connection word "ftp" is accepted in lowercase. An appended configuration is written to
  // Setting.reg on the terminal.
  ASSERT_EQ(Run("SF", server + "Pryxconfig,t1.reg,append"), 1) << err_.text;
  EXPECT_EQ(Value("EntOidXferSource"), "/configs/t1.reg");
  EXPECT_EQ(Value("EntOidXferDest"), "Setting.reg");

  // GF reverses the pair: the terminal's setting.reg goes to the file under the FTP folder.
  ASSERT_EQ(Run("GF", server + "CEConfig,t1.reg"), 1) << err_.text;
  EXPECT_EQ(Value("EntOidXferSource"), "setting.reg");
  EXPECT_EQ(Value("EntOidXferDest"), "/configs/t1.reg");
}

TEST_F(TransferAddOnCommandTest, AFailedTransferReportsTheTerminalsCode) {
  StartUnit();
  // The terminal's transfer code 3 comes back as 4703, the same code that a trap's extended code 3
  // gives.
  Control(std::string("fault ") + kUnit + " xfer-error 3");
  EXPECT_EQ(Run("GF", "ftp,ftp.local,admin," + Scrambled("pw") + ",CEConfig,t1.reg"), 0);
  EXPECT_EQ(err_.code, 4703);
}

TEST_F(TransferAddOnCommandTest, AMissingTimeOutFailsTheTransferThatTheTerminalWasGiven) {
  StartUnit();
  const std::string server = "ftp,ftp.local,admin," + Scrambled("pw") + ",";
  struct Case {
    const char* code;
    std::string params;
    const wchar_t* timeoutKey;
  };
  const Case cases[] = {
      {"SF", server + "CEfirmware,a.bin", L"DLFWTimeout"},
      {"SF", server + "CEconfig,t1.reg,replace", L"DLCFGTimeout"},
      {"GF", server + "CEConfig,t1.reg", L"ULCFGTimeout"},
  };
  // Each removed key stays removed for the later cases. Every case still hands its transfer to the
  // terminal before it fails, so the count rises by one each time.
  std::uint64_t transfers = 0;
  for (const Case& c : cases) {
    ASSERT_EQ(tolmira::profile::delete_key(tolmira::fs::PathText(RepositoryFolder() / "MGT.INI"), L"Misc",
                                           c.timeoutKey),
              ERROR_SUCCESS);
    EXPECT_EQ(Run(c.code, c.params), 0) << c.params;
    EXPECT_EQ(err_.type, 1) << c.params;
    EXPECT_EQ(err_.code, 4000) << c.params;
    EXPECT_EQ(sim_->counters(kUnit)["transfers"], ++transfers) << c.params;
  }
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
  // Each case is refused before the terminal gets a transfer. A config needs append or replace,
  // and the password must decrypt, which empty, XYZ and 0 do not. Only ftp is a valid connection,
  // SF needs firmware or config and GF needs config, and ".." may not climb out of the FTP folder.
  // The texts differ in case and wording from command to command, so they are compared whole.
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
  // No case gave the terminal a transfer.
  EXPECT_EQ(sim_->counters(kUnit)["transfers"], 0u);
}

TEST(CommandTrace, TheFtpPasswordIsHidden) {
  // For SF and GF in any case, and with any delimiter, the fourth parameter becomes eight stars
  // whatever its length. With fewer than four parameters, or for other commands, the text is
  // returned unchanged.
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
  // Compared against build 102, a false comparison gives 1206, a name that is not installed gives
  // 1212 and a missing version gives 1200.
  for (const Case& c : cases) {
    EXPECT_EQ(Run("CV", c.params), c.result) << c.params;
    EXPECT_EQ(err_.code, c.errorCode) << c.params;
  }
}

TEST_F(TransferAddOnCommandTest, AddOnListIsStoredOnlyInTheRepository) {
  StartUnit();
  // This name yields result 1 but writes nothing to the repository.
  EXPECT_EQ(Run("AO", "xxxGetxxxListxxxOnlyxxx"), 1) << err_.text;
  EXPECT_FALSE(std::filesystem::exists(RepositoryFolder() / "xxxGetxxxListxxxOnlyxxx"));

  // A backslash path creates its folder under the repository; a path that starts with ".." fails
  // with 2003.
  ASSERT_EQ(Run("AO", "lists\\addons.ini"), 1) << err_.text;
  EXPECT_TRUE(std::filesystem::exists(RepositoryFolder() / "lists" / "addons.ini"));
  EXPECT_EQ(Run("AO", "..\\addons.ini"), 0);
  EXPECT_EQ(err_.code, 2003);
}

TEST_F(TransferAddOnCommandTest, FactoryResetReturnsOnceRequested) {
  StartUnit();
  // DF needs GkeyReset or CEAddOn as its first word. CEAddOn also needs the name of an installed
  // add-on, or it fails with 1212. GkeyReset returns 1 once the reset is asked for.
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
  // The type word PryxAddOn is accepted too. After the restart RDP is gone, so CV finds no such
  // add-on and gives 1212.
  EXPECT_EQ(Run("DF", "PryxAddOn,RDP"), 1) << err_.text;
  EXPECT_EQ(Run("CV", "RDP,=,55"), 0);
  EXPECT_EQ(err_.code, 1212);
}

TEST_F(TransferAddOnCommandTest, AnAddOnStillListedAfterTheRestartIsNotDeleted) {
  StartUnit();
  // With keep-addons set, the terminal still lists RDP after restarting.
  Control(std::string("fault ") + kUnit + " keep-addons");
  EXPECT_EQ(Run("DF", "CEAddOn,rdp"), 0);  // listed as "RDP"
  EXPECT_EQ(err_.type, 1);
  EXPECT_EQ(err_.code, 4014);
  // Not 4012 or 4013: the restart was seen and the list was read.
  EXPECT_STREQ(err_.text, "DFProc: Failed to receive addon delete success trap");
}

}  // namespace
