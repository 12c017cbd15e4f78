/*
 * Tests detection of domain administrator groups, the status names of GetUserGroups codes, and the
 * account data of the user that runs the test, read through CWinEx and GetUserGroups.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "console/util/system/LoggedOnUser.h"
#include "console/util/system/WinEx.h"
#include "platform/text/text.h"

namespace quillane {
namespace {

TEST(LoggedOnUser, DomainAdministratorGroups) {
  // Names match only whole and ignoring case. Close names such as "tolmira-admin" or
  // "tolmira-admins-old" do not match, and an empty list is never an administrator.
  const std::pair<std::vector<std::wstring>, bool> cases[] = {
      {{L"users", L"domain admins"}, true},
      {{L"Domänen-Admins"}, true},
      {{L"ADMINS DU DOMAINE"}, true},
      {{L"sudo", L"tolmira-admins"}, true},
      {{L"tolmira-admin", L"tolmira-admins-old"}, false},
      {{L"Domain Users", L"sudo", L"Admins"}, false},
      {{}, false},
  };
  for (const auto& [groups, admin] : cases) EXPECT_EQ(HasDomainAdminGroup(groups), admin);

  // Code 87 has no name of its own and gets the fallback text, spelled exactly as shown.
  const std::pair<LONG, const wchar_t*> statuses[] = {
      {0, L"NO ERROR"}, {5, L"ERROR_ACCESS_DENIED"}, {2221, L"NERR_UserNotFound"},
      {2351, L"NERR_InvalidComputer"}, {87, L"UKNOWN ERROR"},
  };
  for (const auto& [code, text] : statuses) EXPECT_EQ(GroupsStatusText(code), text);
}

TEST(LoggedOnUser, TheUserOfThisProcessAndItsGroups) {
  // The expected name comes from the effective user id's account entry.
  const std::wstring expected_user = tolmira::text::widen(getpwuid(geteuid())->pw_name);
  CWinEx win(nullptr, L"Quillane");
  std::wstring user, domain, server;
  ASSERT_TRUE(win.GetLoggedOnUser(user, domain, server));
  EXPECT_EQ(user, expected_user);
  EXPECT_FALSE(domain.empty());
  // The domain is the host name, cut to at most 15 characters.
  EXPECT_LE(domain.size(), 15u);

  std::vector<std::wstring> groups;
  EXPECT_EQ(GetUserGroups(user, groups), ERROR_SUCCESS);
  EXPECT_FALSE(groups.empty());
  std::vector<std::wstring> none;
  // A name without an account entry gives NERR_UserNotFound.
  EXPECT_EQ(GetUserGroups(L"no-such-user-here", none), NERR_UserNotFound);

  std::wstring status;
  // Compared with HasDomainAdminGroup on the same groups, so the check holds whether or not the
  // account is an administrator.
  EXPECT_EQ(win.IsDomainAdministrator(status, domain), HasDomainAdminGroup(groups) ? TRUE : FALSE);
  EXPECT_EQ(status, L"NO ERROR");
}

}  // namespace
}  // namespace quillane
