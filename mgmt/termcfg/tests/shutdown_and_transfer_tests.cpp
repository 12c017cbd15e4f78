// Shutdown, reboot and factory reset of the terminal, and the transfers of
// its configuration and firmware.
#include <gtest/gtest.h>

#include <string>

#include "mgmt/termcfg/tests/nostel_fixture.h"
#include "platform/text/bounded_copy.h"

namespace nostel_testing {
namespace {

using tolmira::text::copy_bounded;

// One parameter set: the three ShutdownMode flags given to ShutdownTerminal, the
// EntOidRebootRequest value expected afterwards, and whether the unit's writable variables should
// be back at their first values.
struct ShutdownCase {
  const char* what;
  ShutdownMode mode;
  const char* rebootRequest;  // the value the terminal holds afterwards
  bool factoryReset;
};

class Shutdown : public NostelTest, public ::testing::WithParamInterface<ShutdownCase> {};

// One terminal per case: each action takes the terminal down a moment later.
TEST_P(Shutdown, TheFirstFlagThatIsOneChoosesTheAction) {
  const ShutdownCase& c = GetParam();
  // A custom value is planted first, so its loss or survival shows whether a factory reset
  // happened.
  Put("EntOidCustomField1", "custom");
  ASSERT_EQ(ShutdownTerminal(&unit_, &init_, &c.mode, &err_), 1) << c.what << ": " << err_.text;
  // A factory reset gives every writable variable its first value again.
  EXPECT_EQ(UnitValue("EntOidTrapServer5"), c.factoryReset ? "" : "127.0.0.1") << c.what;
  EXPECT_EQ(UnitValue("EntOidRebootRequest"), c.rebootRequest) << c.what;
  EXPECT_EQ(UnitValue("EntOidCustomField1"), c.factoryReset ? "" : "custom") << c.what;
}

// The flags are examined in order, and only a value of exactly 1 selects. The first flag reboots
// (request "1"), the second resets to factory (request "0"), and the third, or no flag at all,
// shuts down (request "2"). So {2, 1, 0} skips the 2 and resets.
INSTANTIATE_TEST_SUITE_P(Modes, Shutdown,
                         ::testing::Values(ShutdownCase{"NoFlagShutsDown", {0, 0, 0}, "2", false},
                                           ShutdownCase{"ShutdownFlag", {0, 0, 1}, "2", false},
                                           ShutdownCase{"RebootBeforeReset", {1, 1, 0}, "1", false},
                                           ShutdownCase{"ResetBeforeShutdown", {0, 1, 1}, "0", true},
                                           ShutdownCase{"OnlyExactlyOneCounts", {2, 1, 0}, "0", true}),
                         [](const ::testing::TestParamInfo<ShutdownCase>& info) {
                           // The case's `what` becomes the test name, so it must stay a plain
                           // identifier with no spaces.
                           return std::string(info.param.what);
                         });

using ShutdownFailure = NostelTest;

TEST_F(ShutdownFailure, AFailedSetIsReported) {
  FailRequests("EntOidRebootRequest", "set");
  // Only the reboot flag is set. The set on EntOidRebootRequest fails, and that failure must come
  // back as 0 with 4605, the code the identity tests also expect for a failed set.
  const ShutdownMode reboot{1, 0, 0};
  EXPECT_EQ(ShutdownTerminal(&unit_, &init_, &reboot, &err_), 0);
  EXPECT_EQ(err_.code, 4605);
}

using Transfers = NostelTest;

// Every field is fixed except `append`. DownloadConfig turns `append` into its EntOidCfgDnldReboot
// choice.
XferStruct Transfer(std::int32_t append) {
  XferStruct xfer{};
  copy_bounded(xfer.source, "fw/kiosk.cfg");
  copy_bounded(xfer.destName, "kiosk.cfg");
  copy_bounded(xfer.server, "127.0.0.1");
  copy_bounded(xfer.user, "ftpuser");
  copy_bounded(xfer.password, "secret");
  xfer.append = append;
  return xfer;
}

// Direction is "0" for an upload and "1" for a download, and kind is "1" for a configuration and
// "0" for firmware. The choice is "2" when append is 0 and "1" for any non-zero append, 7 here.
// The upload and the firmware download leave it at "0".
TEST_F(Transfers, EachProgramsItsDirectionAndKind) {
  const struct {
    const char* what;
    int (*start)(MacIpEntry*, InitStruct*, XferStruct*, ErrorStruct*);
    std::int32_t append;
    const char* direction;
    const char* kind;
    const char* cfgDownloadChoice;
  } cases[] = {
      {"upload configuration", &UploadConfig, 0, "0", "1", "0"},
      {"download firmware", &DownloadFirmware, 0, "1", "0", "0"},
      {"download configuration, replacing", &DownloadConfig, 0, "1", "1", "2"},
      {"download configuration, adding", &DownloadConfig, 7, "1", "1", "1"},
  };
  for (const auto& c : cases) {
    // The choice is reset before each case, so a value left by an earlier DownloadConfig case
    // cannot satisfy the next case's check.
    Put("EntOidCfgDnldReboot", "0");
    XferStruct xfer = Transfer(c.append);
    // The transfer counter is taken as a difference, so each case must add exactly one transfer
    // whatever the earlier cases did.
    const auto transfers = Counter(kUnitAddress, "transfers");
    ASSERT_EQ(c.start(&unit_, &init_, &xfer, &err_), 1) << c.what << ": " << err_.text;
    EXPECT_EQ(Counter(kUnitAddress, "transfers") - transfers, 1u) << c.what;
    EXPECT_EQ(UnitValue("EntOidXferDirection"), c.direction) << c.what;
    EXPECT_EQ(UnitValue("EntOidXferType"), c.kind) << c.what;
    EXPECT_EQ(UnitValue("EntOidCfgDnldReboot"), c.cfgDownloadChoice) << c.what;
    EXPECT_EQ(UnitValue("EntOidXferSource"), "fw/kiosk.cfg");
    EXPECT_EQ(UnitValue("EntOidTrapServer5"), "127.0.0.1");
  }
}

// Each starter has its own error code and its own log line, and each log line spells its step the
// way that function does. The text starts with the unit's MAC and IP line, and the type is 1.
TEST_F(Transfers, AFailedTransferReportsItsOwnCode) {
  const struct {
    int (*start)(MacIpEntry*, InitStruct*, XferStruct*, ErrorStruct*);
    std::int32_t code;
    const char* logText;
  } cases[] = {
      {&UploadConfig, 2019, "SetUploadConfig: SetSNMPUpDownLoadFile failed"},
      {&DownloadFirmware, 2023, "DownloadFirmware: SetSNMPUpDownloadFile failed"},
      {&DownloadConfig, 2024, "DownloadConfig: SetSNMPUpDownLoadFile failed"},
  };
  // The submit fails for the whole loop, so none of the three starters may count a transfer, as
  // checked after the loop.
  FailRequests("EntOidXferSubmit", "set");
  for (const auto& c : cases) {
    XferStruct xfer = Transfer(0);
    // The record is cleared on every pass, so the code checked belongs to this call rather than to
    // the previous one.
    err_ = ErrorStruct{};
    EXPECT_EQ(c.start(&unit_, &init_, &xfer, &err_), 0) << c.code;
    EXPECT_EQ(err_.type, 1);
    EXPECT_EQ(err_.code, c.code);
    EXPECT_EQ(std::string(err_.text).rfind("MAC: 00A0C9000002 IP: 127.0.0.2\r\n", 0), 0u) << err_.text;
    EXPECT_NE(ErrorLog().find(c.logText), std::string::npos) << c.logText;
  }
  EXPECT_EQ(Counter(kUnitAddress, "transfers"), 0u);
}

// A failed set of the replace-or-add choice is not fatal: DownloadConfig still returns 1 and
// submits one transfer.
TEST_F(Transfers, AConfigurationDownloadGoesOnWhenTheChoiceIsNotTaken) {
  FailRequests("EntOidCfgDnldReboot", "set");
  XferStruct xfer = Transfer(1);
  EXPECT_EQ(DownloadConfig(&unit_, &init_, &xfer, &err_), 1) << err_.text;
  EXPECT_EQ(Counter(kUnitAddress, "transfers"), 1u);
}

}  // namespace
}  // namespace nostel_testing
