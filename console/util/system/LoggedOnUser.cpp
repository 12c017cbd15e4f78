/*
 * Answers questions about the logged-on user and this machine from the POSIX user, group and host
 * databases. GetLoggedOnUser takes the effective user's name and reports the short host name as
 * both logon domain and logon server. GetUserGroups lists the names of a user's groups,
 * HasDomainAdminGroup checks such a list for an admin group name, and GroupsStatusText names the
 * status codes.
 */
#include "console/util/system/LoggedOnUser.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>

#include "platform/text/text.h"

namespace quillane {
namespace {

// The domain's own group under its localised names, and the local group that
// stands for it on a machine without a domain, whose group names cannot
// hold a space.
constexpr std::array<std::wstring_view, 4> kDomainAdminGroups{L"Domain Admins", L"Domänen-Admins",
                                                               L"Admins du domaine", kLocalDomainAdminGroup};

std::wstring HostName() {
  char name[HOST_NAME_MAX + 1] = {};
  // One byte is kept back so the buffer stays terminated even when the name is cut.
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return tolmira::text::widen(name);
}

}  // namespace

bool GetLoggedOnUser(LoggedOnUser& out) {
  // getpwuid may leave errno unchanged when the user simply has no entry, so errno is cleared
  // first and set to ENOENT in that case, letting callers tell no entry from a lookup error.
  errno = 0;
  const passwd* entry = getpwuid(geteuid());
  if (entry == nullptr) {
    if (errno == 0) errno = ENOENT;
    return false;
  }
  out.user = tolmira::text::widen(entry->pw_name);
  GetLocalComputerName(out.logon_domain);
  // If the host name cannot be read, logon_domain keeps its earlier value and the server is copied
  // from it all the same.
  out.logon_server = out.logon_domain;
  return true;
}

LONG GetUserGroups(std::wstring_view user, std::vector<std::wstring>& groups) {
  const std::string name = tolmira::text::narrow(user);
  const passwd* entry = getpwnam(name.c_str());
  if (entry == nullptr) return NERR_UserNotFound;
  std::vector<gid_t> ids(32);
  int count = static_cast<int>(ids.size());
  // getgrouplist returns -1 when the buffer is too small and may then set count to the number
  // needed; the buffer grows to that number or, when it is not larger, doubles, and the call is
  // retried.
  while (getgrouplist(name.c_str(), entry->pw_gid, ids.data(), &count) == -1) {
    ids.resize(static_cast<std::size_t>(count) > ids.size() ? static_cast<std::size_t>(count) : ids.size() * 2);
    count = static_cast<int>(ids.size());
  }
  groups.clear();
  for (int i = 0; i < count; ++i) {
    // Group ids without a group entry are skipped, so the list can be shorter than count.
    if (const group* g = getgrgid(ids[static_cast<std::size_t>(i)])) groups.push_back(tolmira::text::widen(g->gr_name));
  }
  return ERROR_SUCCESS;
}

bool HasDomainAdminGroup(const std::vector<std::wstring>& groups) {
  for (const auto& name : groups) {
    for (const auto admins : kDomainAdminGroups) {
      // The comparison ignores case, so "domain admins" matches as well.
      if (tolmira::text::iequals(name, admins)) return true;
    }
  }
  return false;
}

std::wstring GroupsStatusText(LONG code) {
  switch (code) {
    case ERROR_SUCCESS: return L"NO ERROR";
    case ERROR_ACCESS_DENIED: return L"ERROR_ACCESS_DENIED";
    case NERR_UserNotFound: return L"NERR_UserNotFound";
    case NERR_InvalidComputer: return L"NERR_InvalidComputer";
    default: return L"UKNOWN ERROR";
  }
}

bool GetLocalComputerName(std::wstring& name) {
  std::wstring host = HostName();
  // Only the part before the first dot is kept, cut to 15 characters: "node7.lab" gives "node7",
  // and a 20-character name keeps its first 15.
  host = host.substr(0, host.find(L'.')).substr(0, 15);
  if (host.empty()) return false;
  name = host;
  return true;
}

}  // namespace quillane
