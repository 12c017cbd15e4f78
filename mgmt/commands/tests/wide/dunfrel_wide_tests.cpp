// The wide-character build, as the services call it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/password_scrambler.h"
#include "mgmt/commands/Dunfrel.h"
#include "mgmt/commands/MGTRpcClient.h"
#include "testing/mgmt/TestService.h"
#include "platform/text/bounded_copy.h"

namespace {

using hovlet_testing::RunningService;
using tolmira::text::copy_bounded;
using tolmira::text::field_view;

// Checks at compile time that InitStructT and MGTCHAR are the wide forms, so MGTInit below is the
// wide entry point.
static_assert(std::is_same_v<InitStructT, InitStructW> && std::is_same_v<MGTCHAR, wchar_t>);

class DunfrelWide : public hovlet_testing::ServiceTest {};

TEST_F(DunfrelWide, MGTInitTakesAndChangesTheWideRecord) {
  RunningService service;
  InitStructW init{};
  copy_bounded(init.SWREPPATH, L"C:\\D\u00e9p\u00f4t");
  // The password goes in scrambled; after MGTInit the caller's field holds it unscrambled, as
  // checked below.
  copy_bounded(init.SWREPPWD, std::wstring_view(ScramblePassword(L"m\u00f6t de passe")));
  copy_bounded(init.SNMPGETCMNT, L"public");
  init.SNMPQRYTIMEOUT = 2;
  wchar_t subnet[] = L"10.9.255.255";
  wchar_t* subnets[] = {subnet, nullptr};
  ErrorStructW err{};
  ASSERT_EQ(MGTInit(&init, subnets, nullptr, &err), 1);
  EXPECT_EQ(err.code, 0);
  EXPECT_EQ(field_view(init.SWREPPWD), L"m\u00f6t de passe");
  // MGTInit writes back into the caller's record: a timeout of 2 comes back as 2000, and the retry
  // count, zero from value-initialisation, comes back as 1.
  EXPECT_EQ(init.SNMPQRYTIMEOUT, 2000);
  EXPECT_EQ(init.SNMPQRYRTRY, 1);

  // The service holds the 8-bit form.
  InitCopy stored;
  ErrorStruct narrow_err{};
  // GetInit_RPC reads what the service stored in 8-bit form: the wide path with é and ô comes back
  // as their UTF-8 bytes, and the subnet list as strings.
  ASSERT_EQ(GetInit_RPC(stored, &narrow_err), 1);
  EXPECT_EQ(field_view(stored.init().SWREPPATH), "C:\\D\xc3\xa9p\xc3\xb4t");
  EXPECT_EQ(stored.subnets(), std::vector<std::string>{"10.9.255.255"});
}

TEST_F(DunfrelWide, FailuresComeBackInTheWideErrorRecord) {
  RecordErrorTexts();
  InitStructW init{};
  copy_bounded(init.FTPPWD, L"XYZ");
  ErrorStructW err{};
  // The password check comes first: "XYZ" cannot be unscrambled, so the call fails with type 1 and
  // code 1002 even though no service runs.
  EXPECT_EQ(MGTInit(&init, nullptr, nullptr, &err), 0);
  EXPECT_EQ(err.type, 1);
  EXPECT_EQ(err.code, 1002);
  EXPECT_EQ(std::wstring(err.text), L"MGTInit: Error decrypting FTP password");

  // An empty password passes that check, so the call goes on to the service; none runs here, and
  // it fails with type 0 and the RPC code.
  init.FTPPWD[0] = L'\0';
  EXPECT_EQ(MGTInit(&init, nullptr, nullptr, &err), 0);
  EXPECT_EQ(err.type, 0);
  EXPECT_EQ(err.code, RPC_S_SERVER_UNAVAILABLE);
  EXPECT_EQ(std::wstring(err.text), L"RPC connect failure");
}

TEST(DunfrelWideRelease, VersionAndDateAreWideCharacters) {
  wchar_t out[20];
  // Filling the buffer with '#' shows which slots are written: "0.1" with its terminator takes 0
  // to 3, slot 5 stays untouched, the date takes 6 to 15 with its terminator at 16, and slot 17
  // stays untouched.
  std::fill(std::begin(out), std::end(out), L'#');
  EXPECT_EQ(GetReleaseInfo(out), 1);
  EXPECT_EQ(std::wstring(out), L"0.1");
  EXPECT_EQ(out[5], L'#');
  EXPECT_EQ(std::wstring(out + 6), L"12-12-2000");
  EXPECT_EQ(out[17], L'#');
}

}  // namespace
