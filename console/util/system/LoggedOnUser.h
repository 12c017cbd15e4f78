#pragma once
// The logged-on user and the groups that make a domain administrator,
// from the system's account databases (getpwuid, getgrouplist).
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/win_types.h"

namespace quillane {

struct LoggedOnUser {
  std::wstring user;
  std::wstring logon_domain;  // the host name: accounts are kept by this machine's name service
  std::wstring logon_server;
};

// The user of this process; false (errno set) when it has no account entry.
bool GetLoggedOnUser(LoggedOnUser& out);

// The names of the user's groups, or the Win32-style failure code:
// NERR_UserNotFound when the user has no account entry.
inline constexpr LONG NERR_UserNotFound = 2221;
inline constexpr LONG NERR_InvalidComputer = 2351;
LONG GetUserGroups(std::wstring_view user, std::vector<std::wstring>& groups);

// The local group that stands for "Domain Admins" on a machine without a
// domain (scripts/run.sh --console makes it and adds the user who runs it).
inline constexpr std::wstring_view kLocalDomainAdminGroup = L"tolmira-admins";

// One of the groups is "Domain Admins", "Domänen-Admins", "Admins du
// domaine" or kLocalDomainAdminGroup, ignoring case.
bool HasDomainAdminGroup(const std::vector<std::wstring>& groups);
// "NO ERROR" for success, else the name of the failure code.
std::wstring GroupsStatusText(LONG code);
// The host name, cut at its first point and to 15 characters.
bool GetLocalComputerName(std::wstring& name);

}  // namespace quillane
