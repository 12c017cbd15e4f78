// Find Clients: after the discovery options, the services are told to read
// their parameters again and to discover all clients or only new ones, by
// the subnets or the IP ranges chosen; the Client Manager is then refreshed
// while they work.
#include "console/scope/ComponentData.h"
#include "console/tree/Node.h"

namespace {

constexpr const wchar_t* kNoSearchRightText =
    L"You do not have permission to search for new clients.  Please contact your administrator to obtain "
    L"permission.";

}  // namespace

void CComponentData::OnFindClients(bool allClients) {
  DbConnection* handle = RequireHandle(m_pCurrentNode);
  if (handle == nullptr) return;
  if (!HasRight(m_pCurrentNode, &CPermissions::CLSEARCH, kNoSearchRightText)) return;
  if (!GetCurrentViewInfo(true)) return;
  bool preferSubnets = false;
  if (!RunDiscoveryOptions(preferSubnets)) return;
  IDatabaseComponent* database = Database();
  COMMANDINFO refresh;
  refresh.ACTION = L"RefreshParameters";
  if (!database->AddCommand(handle, &refresh)) return ShowLastError();
  COMMANDINFO discover;
  discover.ACTION = L"DiscoverClients";
  discover.ARG1 = allClients ? L"0" : L"1";
  discover.ARG2 = preferSubnets ? L"1" : L"0";
  if (!database->AddCommand(handle, &discover)) return ShowLastError();
  AutoRefreshClientManager(handle);
}
