/*
 * DiscoveryAuditText asks DiscoversNewClientsOnly, so "10", "NEW" and "new" give "Find New
 * Clients", while "" and "0" give "Find All Clients".
 */
#include "common/discovery_command.h"

#include "platform/text/text.h"

bool DiscoversNewClientsOnly(std::wstring_view arg1) {
  return (!arg1.empty() && arg1.front() == L'1') || tolmira::text::iequals(arg1, L"new");
}

std::wstring_view DiscoveryAuditText(std::wstring_view arg1) {
  return DiscoversNewClientsOnly(arg1) ? L"Find New Clients" : L"Find All Clients";
}
