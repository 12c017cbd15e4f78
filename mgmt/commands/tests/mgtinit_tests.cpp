// MGTInit: the parameters made ready, stored in the service, and logged.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "common/password_scrambler.h"
#include "mgmt/commands/Dunfrel.h"
#include "mgmt/commands/MGTRpcClient.h"
#include "testing/mgmt/TestService.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"

namespace {

using hovlet_testing::RunningService;
using tolmira::text::copy_bounded;
using tolmira::text::field_view;

// Widens, scrambles and narrows back, giving the form that MGTInit expects in the password fields
// and turns back into plain text in place.
std::string Scrambled(std::string_view plain) {
  return tolmira::text::narrow(ScramblePassword(tolmira::text::widen(plain)));
}

// The constructor fills init_ as a caller would: both passwords scrambled, and the timeout given
// in a unit that MGTInit multiplies by 1000, as the checks of 5 becoming 5000 show.
class MGTInitTest : public hovlet_testing::ServiceTest {
 protected:
  MGTInitTest() {
    copy_bounded(init_.SWREPPATH, "C:\\Repository");
    copy_bounded(init_.SWREPUSR, "repouser");
    copy_bounded(init_.SWREPPWD, std::string_view(Scrambled("repo-secret")));
    copy_bounded(init_.FTPPATH, "ftp.example");
    copy_bounded(init_.FTPUSR, "ftpuser");
    copy_bounded(init_.FTPPWD, std::string_view(Scrambled("ftp-secret")));
    copy_bounded(init_.SNMPGETCMNT, "getcommunity");
    copy_bounded(init_.SNMPSETCMNT, "setcommunity");
    init_.SNMPQRYRTRY = 3;
    init_.SNMPQRYTIMEOUT = 5;
    init_.WOLDELAY = 30;
    init_.WOLMAXRTRY = 4;
  }

  // Run() passes the fixture's lists of one subnet and one range; the overload with arguments lets
  // cases pass null or empty lists.
  int Run(char** subnets, IPRange** ranges) { return MGTInit(&init_, subnets, ranges, &err_); }
  int Run() { return Run(subnets_, ranges_); }

  InitStruct init_{};
  ErrorStruct err_{};
  // Sixteen chars hold the longest dotted quad, 15 characters, plus its terminator.
  char subnet_[16] = "10.1.255.255";
  // Both lists end in nullptr, which marks their length, and they point into the fixture's own
  // members.
  char* subnets_[2] = {subnet_, nullptr};
  IPRange range_{"10.2.0.1", "10.2.0.9"};
  IPRange* ranges_[2] = {&range_, nullptr};
};

TEST_F(MGTInitTest, ThePasswordsBecomePlainAndTheServiceStoresTheParameters) {
  RunningService service;
  // The service must be running before Run, because MGTInit hands the parameters to it over RPC.
  ASSERT_EQ(Run(), 1);
  EXPECT_EQ(err_.code, 0);
  EXPECT_EQ(field_view(init_.SWREPPWD), "repo-secret");
  EXPECT_EQ(field_view(init_.FTPPWD), "ftp-secret");
  // The caller's own record is changed as well: 5 has become 5000 here, not only in the stored
  // copy.
  EXPECT_EQ(init_.SNMPQRYTIMEOUT, 5000);

  InitCopy stored;
  ErrorStruct err{};
  // The stored copy also holds the plain password, so conversion happens before the parameters are
  // sent.
  ASSERT_EQ(GetInit_RPC(stored, &err), 1);
  EXPECT_EQ(field_view(stored.init().SWREPPWD), "repo-secret");
  EXPECT_EQ(stored.init().SNMPQRYTIMEOUT, 5000);
  EXPECT_EQ(stored.subnets(), std::vector<std::string>{"10.1.255.255"});
  EXPECT_EQ(field_view(stored.ranges().at(0).end), "10.2.0.9");
}

TEST_F(MGTInitTest, RetriesAndTimeOutAreNormalised) {
  RunningService service;
  struct Case {
    int retry, timeout, expected_retry, expected_timeout;
  };
  // Each row gives retries, timeout, expected retries and expected timeout. Values below 1 become
  // 1, and the timeout is multiplied by 1000: 2147483 gives 2147483000, while INT_MAX stays at
  // INT_MAX instead of growing.
  const Case cases[] = {
      {3, 5, 3, 5000}, {0, 0, 1, 1000}, {-2, -7, 1, 1000}, {1, INT_MAX, 1, INT_MAX}, {2, 2147483, 2, 2147483000},
  };
  for (const Case& c : cases) {
    init_.SNMPQRYRTRY = c.retry;
    init_.SNMPQRYTIMEOUT = c.timeout;
    // The previous Run made the passwords plain, and plain text would fail to unscramble, so they
    // are emptied before each pass; empty passwords are left as they are.
    init_.SWREPPWD[0] = init_.FTPPWD[0] = '\0';
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(init_.SNMPQRYRTRY, c.expected_retry);
    EXPECT_EQ(init_.SNMPQRYTIMEOUT, c.expected_timeout);
  }
}

TEST_F(MGTInitTest, EmptyPasswordsStayEmpty) {
  RunningService service;
  init_.SWREPPWD[0] = init_.FTPPWD[0] = '\0';
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(field_view(init_.SWREPPWD), "");
  EXPECT_EQ(field_view(init_.FTPPWD), "");
}

TEST_F(MGTInitTest, APasswordThatDoesNotUnscrambleFails) {
  RunningService service;
  RecordErrorTexts();
  struct Case {
    std::string repository, ftp, text;
  };
  // The repository password is converted first, so the first two rows fail on it while the FTP
  // field is valid; the third row has a good repository password and a malformed FTP one.
  const Case cases[] = {
      {"ABC", Scrambled("x"), "MGTInit: Error decrypting SWRepository password"},  // odd length
      {"ZZ", Scrambled("x"), "MGTInit: Error decrypting SWRepository password"},   // not hexadecimal
      {Scrambled("repo"), "0G", "MGTInit: Error decrypting FTP password"},
  };
  for (const Case& c : cases) {
    copy_bounded(init_.SWREPPWD, std::string_view(c.repository));
    copy_bounded(init_.FTPPWD, std::string_view(c.ftp));
    // Cleared so that each row's type, code and text come from its own run.
    err_ = {};
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(err_.type, 1);
    EXPECT_EQ(err_.code, 1002);
    EXPECT_EQ(std::string(err_.text), c.text);
  }
  // The repository password was already converted when the FTP one failed.
  EXPECT_EQ(field_view(init_.SWREPPWD), "repo");
  // Every run failed before the service got the parameters, so it holds none and the fetch fails
  // with code 3000.
  InitCopy stored;
  EXPECT_EQ(GetInit_RPC(stored, &err_), 0);
  EXPECT_EQ(err_.code, 3000);
}

TEST_F(MGTInitTest, WithoutListsTheServiceRefusesAndKeepsNothing) {
  RunningService service;
  init_.SWREPPWD[0] = init_.FTPPWD[0] = '\0';
  char* no_subnets[] = {nullptr};
  // With neither a subnet nor a range, the service refuses with type 1 and code 3001.
  EXPECT_EQ(Run(nullptr, nullptr), 0);
  EXPECT_EQ(err_.type, 1);
  EXPECT_EQ(err_.code, 3001);
  // An empty subnet list, holding only its terminator, counts as no subnets.
  EXPECT_EQ(Run(no_subnets, nullptr), 0);
  EXPECT_EQ(err_.code, 3001);

  // One range alone is enough.
  EXPECT_EQ(Run(nullptr, ranges_), 1);
  InitCopy stored;
  ErrorStruct err{};
  EXPECT_EQ(GetInit_RPC(stored, &err), 1);
  EXPECT_TRUE(stored.subnets().empty());
  // When no subnets were stored, the fetched record's SubnetList is null rather than an empty
  // list.
  EXPECT_EQ(stored.get()->SubnetList, nullptr);
}

TEST_F(MGTInitTest, TheRepositoryShareIsConnectedOnlyAfterTheServiceStoredTheParameters) {
  RunningService service;
  init_.SWREPPWD[0] = init_.FTPPWD[0] = '\0';
  // A share path on the local host that does not exist, so connecting to it can only fail.
  copy_bounded(init_.SWREPPATH, "\\\\localhost\\Missing");
  // Refused by the service: the share is never tried.
  EXPECT_EQ(Run(nullptr, nullptr), 0);
  EXPECT_EQ(err_.type, 1);
  EXPECT_EQ(err_.code, 3001);
  // Stored, but the share does not exist: the platform's code.
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(err_.type, 0);
  EXPECT_EQ(err_.code, ERROR_BAD_NET_NAME);
  InitCopy stored;
  ErrorStruct err{};
  EXPECT_EQ(GetInit_RPC(stored, &err), 1);
}

TEST_F(MGTInitTest, WithTheServiceDownTheRpcStatusIsReportedAndTheSettingsStillLogged) {
  // No RunningService is started here, so the RPC connect fails.
  RecordOutput();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(err_.type, 0);
  EXPECT_EQ(err_.code, RPC_S_SERVER_UNAVAILABLE);
  const std::vector<std::string> output = TakeOutput();
  EXPECT_NE(std::find(output.begin(), output.end(), "RPC connect failure"), output.end());
  EXPECT_NE(std::find(output.begin(), output.end(), " ----- MGTInit End -----"), output.end());
}

TEST_F(MGTInitTest, TheSettingsLogsHoldNoPasswordAndNoCommunity) {
  RunningService service;
  RecordOutput();
  ASSERT_EQ(Run(), 1);
  const std::vector<std::string> output = TakeOutput();
  // Each password is searched for in both its plain and its scrambled form, along with the two
  // communities.
  const std::vector<std::string> secrets = {"repo-secret",           Scrambled("repo-secret"), "ftp-secret",
                                            Scrambled("ftp-secret"), "getcommunity",           "setcommunity"};
  for (const std::string& text : output) {
    for (const std::string& secret : secrets) EXPECT_EQ(text.find(secret), std::string::npos) << text;
  }
  // The library's log, in order, then the service's lines among the output.
  const std::vector<std::string> library_lines = {" ----- MGTInit Start -----",
                                                  "SoftwareRepos = C:\\Repository",
                                                  "SoftwareReposUser = repouser",
                                                  "SoftwareReposPassword = *****",
                                                  "FTPServer = ftp.example",
                                                  "FTPUserName = ftpuser",
                                                  "FTPPassword = *****",
                                                  "SNMPGetCommunity = *****",
                                                  "SNMPSetCommunity = *****",
                                                  "SNMPRetry   = 3",
                                                  "SNMPTimeout = 5000",
                                                  "WOLDelay = 30",
                                                  "WOLMaxRetry = 4",
                                                  "Subnet #1 = 10.1.255.255",
                                                  " ----- MGTInit End -----"};
  // Each search starts where the previous line was found, so the library lines must appear in this
  // order; other output may lie between them.
  auto position = output.begin();
  for (const std::string& line : library_lines) {
    position = std::find(position, output.end(), line);
    EXPECT_NE(position, output.end()) << line;
  }
  // The service's lines end in a space and may appear anywhere in the output.
  for (const char* line : {"MGTInit*********** ", "SoftwareReposPassword = ***** ", "SNMPGetCommunity = ***** ",
                           "Subnet = 10.1.255.255 ", "IP Begin = 10.2.0.1, IP End = 10.2.0.9 "}) {
    EXPECT_NE(std::find(output.begin(), output.end(), line), output.end()) << line;
  }
}

TEST(ReleaseInfo, VersionAndDateLieAtTheirOffsets) {
  char out[20];
  // Filling with '#' shows which bytes GetReleaseInfo leaves untouched. The version string ends
  // before byte 4, bytes 4 and 5 are not written, and the string starting at byte 6 ends before
  // byte 17.
  std::fill(std::begin(out), std::end(out), '#');
  EXPECT_EQ(GetReleaseInfo(out), 1);
  EXPECT_STREQ(out, "0.1");
  EXPECT_EQ(out[4], '#');
  EXPECT_EQ(out[5], '#');
  EXPECT_STREQ(out + 6, "12-12-2000");
  EXPECT_EQ(out[17], '#');
}

TEST_F(MGTInitTest, StartDebugAnswersOneWithOrWithoutTheService) {
  // A null error record is accepted, and the answer is 1 even before the service runs.
  EXPECT_EQ(StartDebug(nullptr), 1);
  RunningService service;
  EXPECT_EQ(StartDebug(&err_), 1);
}

}  // namespace
