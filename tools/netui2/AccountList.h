#pragma once
// The accounts the user browser offers: this machine's users and groups
// from the name service.
#include <string>
#include <vector>

namespace netui2 {

struct Account {
  std::wstring name;
  std::wstring fullName;  // the user's GECOS name, empty for a group
  bool group = false;
};

// Every user, then every group, each sorted by name; a name the service
// lists twice appears once.
std::vector<Account> ReadAccounts();
// This machine's name as an account domain: the host name up to its first
// point, at most 15 characters.
std::wstring AccountDomain();

}  // namespace netui2
