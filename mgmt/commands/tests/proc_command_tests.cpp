// The command processor against the service's RPC end with test answers
// (see TestService.h): the lookup of commands, the discovery modes, the
// pause, the logging switch and the known networks.
#include <gtest/gtest.h>

#include <string>

#include "mgmt/commands/Dunfrel.h"
#include "mgmt/commands/discovery/KnownNetworks.h"
#include "mgmt/commands/MGTRpcClient.h"
#include "testing/mgmt/TestService.h"
#include "mgmt/snmp/log/ManagementLog.h"
#include "platform/text/bounded_copy.h"

namespace {

using hovlet_testing::RunningService;

// Runs single commands through ProcCommand and keeps the last error in err_, which each Run
// overwrites through the pointer it passes.
class ProcCommandTest : public hovlet_testing::ServiceTest {
 protected:
  // Runs one command; params null for none.
  int Run(const char* code, const char* params, const char* delimiter = ",", const char* mac = "00A0C9000002") {
    CommandStruct cmd{};
    tolmira::text::copy_bounded(cmd.code, std::string_view(code));
    tolmira::text::copy_bounded(cmd.delimiter, std::string_view(delimiter));
    // The params text lives in the local string until ProcCommand returns; a null params is passed
    // on as null, not as an empty text.
    std::string text = params != nullptr ? params : "";
    cmd.params = params != nullptr ? text.data() : nullptr;
    return ProcCommand(mac, &cmd, &err_);
  }

  // Stores parameters in the service, as MGTInit does.
  void StoreParameters() {
    InitStruct init{};
    char subnet[] = "127.255.255.255";
    char* subnets[] = {subnet, nullptr};
    ErrorStruct err{};
    // An empty InitStruct with one subnet and no ranges is enough for MGTInit_RPC to answer 1.
    // ASSERT_EQ in a void helper ends only this helper on failure; the calling test goes on.
    ASSERT_EQ(MGTInit_RPC(&init, subnets, nullptr, &err), 1);
  }

  ErrorStruct err_{};
};

TEST_F(ProcCommandTest, DiscoveryModesByWordAndNoFlush) {
  RunningService service;
  struct Case {
    const char* params;
    int mode;
  };
  // Words match in any case. NoFlush adds 4 to Broadcast, RangeWalk or Both (0, 1 and 2 become 4,
  // 5 and 6) but not to PreInit, and it is ignored once a third parameter follows, as in
  // "Both,noflush,x". Flush gives 7 with or without NoFlush.
  const Case cases[] = {
      {nullptr, 0},          {"Broadcast", 0},    {"rangewalk", 1},          {"Both", 2},
      {"Both,NoFlush", 6},   {"Both,noflush,x", 2}, {"Broadcast,NoFlush", 4}, {"RangeWalk,NoFlush", 5},
      {"PreInit", 3},        {"PreInit,NoFlush", 3}, {"Flush,NoFlush", 7},     {"FLUSH", 7},
  };
  for (const Case& c : cases) {
    // The test answer of StartDiscover_RPC is 2 * mode + 1 with the mode as code.
    EXPECT_EQ(Run("DS", c.params), 2 * c.mode + 1) << (c.params ? c.params : "(none)");
    EXPECT_EQ(err_.code, c.mode) << (c.params ? c.params : "(none)");
  }
  // The command code also matches in any case; Rangewalk is mode 1, so the answer is 3.
  for (const char* code : {"ds", "Ds", "dS"}) EXPECT_EQ(Run(code, "Rangewalk"), 3) << code;
}

TEST_F(ProcCommandTest, AnUnknownDiscoveryWordOrDelimiterFails) {
  RunningService service;
  RecordErrorTexts();
  EXPECT_EQ(Run("DS", "Scan"), 0);
  EXPECT_EQ(err_.type, 1);
  EXPECT_EQ(err_.code, 1200);
  EXPECT_STREQ(err_.text, "DSProc: Insufficient parameters");
  // An otherwise valid word fails with 1004 under the two-character delimiter ";;".
  EXPECT_EQ(Run("DS", "Both", ";;"), 0);
  EXPECT_EQ(err_.code, 1004);
}

TEST_F(ProcCommandTest, AnUnknownCommandTouchesNothing) {
  RecordErrorTexts();
  EXPECT_EQ(Run("XX", "a,b"), 0);
  EXPECT_EQ(err_.type, 1);
  EXPECT_EQ(err_.code, 1000);
  // The text gives the MAC, the command followed by a space, the delimiter and the parameters,
  // separated by CRLF, and it is cut to kErrorTextMax.
  EXPECT_EQ(std::string(err_.text),
            std::string("Unknown ProcCommand:\r\nMAC Addr: 00A0C9000002\r\nCommand: XX \r\nDelimiter: ,\r\nParameters: a,b")
                .substr(0, kErrorTextMax));

  // With file logging off only type and code are set.
  const VisualDebugInfo off{};
  // A zeroed VisualDebugInfo has fileLog 0.
  SetVisualDebug(&off);
  EXPECT_EQ(Run("XX", nullptr), 0);
  EXPECT_EQ(err_.code, 1000);
  EXPECT_STREQ(err_.text, "");
}

TEST_F(ProcCommandTest, ThePauseReadsTheWholeTextAsSeconds) {
  // LP answers 1 for any text, numeric or not, and needs no running service.
  EXPECT_EQ(Run("LP", "0"), 1);
  EXPECT_EQ(Run("LP", "0,20"), 1);
  EXPECT_EQ(Run("LP", "none"), 1);
  EXPECT_EQ(Run("LP", nullptr, ";;"), 1);  // never split
}

TEST_F(ProcCommandTest, AMessageNeedsItsText) {
  RunningService service;
  StoreParameters();
  // LU without text fails with 1001 even when parameters are stored.
  EXPECT_EQ(Run("LU", nullptr), 0);
  EXPECT_EQ(err_.code, 1001);
}

TEST_F(ProcCommandTest, TheLoggingSwitch) {
  struct Case {
    const char* params;
    int fileLog;
  };
  // No parameter, "Logging" and "ON" turn file logging on. "Off", "off" and "Verbose" turn it off.
  // In "on,x" the first word decides.
  const Case cases[] = {{nullptr, 1}, {"Off", 0}, {"Logging", 1}, {"off", 0}, {"ON", 1}, {"Verbose", 0}, {"on,x", 1}};
  RunningService service;
  for (const Case& c : cases) {
    RecordOutput();
    EXPECT_EQ(Run("DX", c.params), 1) << (c.params ? c.params : "(none)");
    VisualDebugInfo mode{};
    GetVisualDebug(&mode);
    // Whatever the word, DX leaves visual mode off and sets no callback.
    EXPECT_EQ(mode.visual, 0);
    EXPECT_EQ(mode.fileLog, c.fileLog) << (c.params ? c.params : "(none)");
    EXPECT_EQ(mode.callback, nullptr);
  }
}

TEST_F(ProcCommandTest, ShutDownOfATerminalTheServiceDoesNotKnowSucceedsWithAnyDelimiter) {
  RunningService service;
  StoreParameters();
  // The test answer of MACtoIP_RPC knows no unit of MAC 000000000000.
  EXPECT_EQ(Run("SD", nullptr, ";;", "000000000000"), 1);
  // Result 1 comes with code 3002, even under the ";;" delimiter that DS refuses.
  EXPECT_EQ(err_.code, 3002);
}

TEST_F(ProcCommandTest, CommandsFailWithoutParametersInTheService) {
  RunningService service;
  // Without StoreParameters the service holds no parameters, so each of these commands fails with
  // 3000.
  for (const char* code : {"WL", "RB", "SD", "CO"}) {
    EXPECT_EQ(Run(code, "x"), 0) << code;
    EXPECT_EQ(err_.code, 3000) << code;
  }
}

TEST_F(ProcCommandTest, KnownNetworksAreReplacedAsAWholeAndHeldOnce) {
  char a[] = "10.1.255.255";
  char b[] = "10.1.255.255";
  char bad[] = "not an address";
  // The duplicate subnet and the text that is not an address are dropped, and the range given
  // twice is held once.
  char* subnets[] = {a, bad, b, nullptr};
  IPRange range{"10.2.0.1", "10.2.0.9"};
  IPRange* ranges[] = {&range, &range, nullptr};
  EXPECT_EQ(MGTSetKnownNetworks(subnets, ranges), 1);
  KnownNetworks networks = CurrentKnownNetworks();
  EXPECT_EQ(networks.subnets.size(), 1u);
  EXPECT_EQ(networks.ranges.size(), 1u);
  const KnownNetworkLists lists = ListsOf(networks);
  EXPECT_EQ(lists.subnets, std::vector<std::string>{"10.1.255.255"});
  EXPECT_STREQ(lists.ranges.at(0).end, "10.2.0.9");

  // A null list empties its own kind and leaves the other as it was; when both are null, both are
  // cleared.
  EXPECT_EQ(MGTSetKnownNetworks(nullptr, ranges), 1);
  networks = CurrentKnownNetworks();
  EXPECT_TRUE(networks.subnets.empty());
  EXPECT_EQ(networks.ranges.size(), 1u);
  EXPECT_EQ(MGTSetKnownNetworks(nullptr, nullptr), 1);
  EXPECT_TRUE(CurrentKnownNetworks().ranges.empty());
}

}  // namespace
