#pragma once
// The DiscoverClients command as the console queues it and the services
// read it: ARG1 says whether only new terminals are looked for.
#include <string_view>

// Only terminals without a CLIENTS row are looked for: ARG1 begins with '1'
// or is "new" (case ignored).
bool DiscoversNewClientsOnly(std::wstring_view arg1);

// The audit text of a queued discovery: "Find New Clients" when it looks for
// new terminals only, else "Find All Clients", as the console's commands
// are named.
std::wstring_view DiscoveryAuditText(std::wstring_view arg1);
