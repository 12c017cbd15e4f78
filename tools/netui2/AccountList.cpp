/*
 * Reads the users and then the groups from the name service, sorts each list and removes repeated
 * names, and derives the account domain from the host name.
 */
#include "tools/netui2/AccountList.h"

#include <grp.h>
#include <pwd.h>

#include <algorithm>

#include "platform/net/local_address.h"
#include "platform/text/text.h"

namespace netui2 {
namespace {

void SortUnique(std::vector<Account>& accounts) {
  std::sort(accounts.begin(), accounts.end(), [](const Account& a, const Account& b) {
    const int order = tolmira::text::icompare(a.name, b.name);
    // Names that are equal without regard to case are ordered by exact comparison. This keeps
    // identical names next to each other for unique below, which removes only exact repeats, so
    // "Bob" and "bob" both stay.
    return order != 0 ? order < 0 : a.name < b.name;
  });
  accounts.erase(std::unique(accounts.begin(), accounts.end(),
                             [](const Account& a, const Account& b) { return a.name == b.name; }),
                 accounts.end());
}

}  // namespace

std::vector<Account> ReadAccounts() {
  std::vector<Account> users;
  setpwent();
  while (const passwd* entry = getpwent()) {
    std::string gecos = entry->pw_gecos != nullptr ? entry->pw_gecos : "";
    // The full name is the first comma-separated part of GECOS. With no comma, find gives npos and
    // the whole field is kept.
    gecos = gecos.substr(0, gecos.find(','));
    users.push_back({tolmira::text::widen(entry->pw_name), tolmira::text::widen(gecos), false});
  }
  endpwent();
  std::vector<Account> groups;
  setgrent();
  while (const group* entry = getgrent()) groups.push_back({tolmira::text::widen(entry->gr_name), {}, true});
  endgrent();
  SortUnique(users);
  SortUnique(groups);
  users.insert(users.end(), groups.begin(), groups.end());
  return users;
}

std::wstring AccountDomain() {
  const std::wstring host = tolmira::text::widen(tolmira::net::local_host_name().value_or(""));
  // For example, "ws-0042.lab.example" gives "ws-0042". A longer first label is cut to 15
  // characters, and with no host name the result is empty.
  return host.substr(0, host.find(L'.')).substr(0, 15);
}

}  // namespace netui2
