// The console user's account name: the configured domain, else this
// machine's name, a backslash and the account of this process.
#include "console/scope/open/ConsoleUser.h"

#include <gtest/gtest.h>

#include "console/util/system/LoggedOnUser.h"
#include "console/util/system/RegistrySettings.h"
#include "platform/registry/registry.h"
#include "testing/temp_root.h"

namespace {

TEST(ConsoleUser, TakesTheConfiguredDomainElseTheMachineName) {
  const tolmira::testing::TempRoot root;
  quillane::LoggedOnUser account;
  ASSERT_TRUE(quillane::GetLoggedOnUser(account));
  std::wstring machine;
  ASSERT_TRUE(quillane::GetLocalComputerName(machine));

  EXPECT_EQ(ReadConsoleUserName().name, machine + L"\\" + account.user);

  tolmira::registry::Key key;
  key.create(tolmira::registry::HKEY_LOCAL_MACHINE, quillane::kProductKey);
  ASSERT_TRUE(quillane::RegSetString(tolmira::registry::HKEY_LOCAL_MACHINE, quillane::kProductKey,
                                     kLogonDomainValue, L"CORP"));
  const ConsoleUserResult configured = ReadConsoleUserName();
  EXPECT_EQ(configured.name, L"CORP\\" + account.user);
  EXPECT_EQ(configured.error, 0);
}

}  // namespace
