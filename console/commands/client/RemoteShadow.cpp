// Remote shadowing: the client's remote-control page, shown once in the
// result pane of the client's group instead of its list.
#include <arpa/inet.h>

#include "console/app/SnapinIds.h"
#include "console/dialogs/tools/DlgVNCLocation.h"
#include "console/result/Component.h"
#include "console/scope/ComponentData.h"
#include "console/tree/Node.h"
#include "platform/text/format.h"
#include "platform/text/text.h"

namespace {

constexpr const wchar_t* kNoShadowRight =
    L"You do not have permission to remotely shadow clients.  Please contact your administrator to obtain "
    L"permission.";
constexpr const wchar_t* kNoAddressText = L"Client IP address is not available for remote shadow.";
constexpr const wchar_t* kNotShownText =
    L"%s couldn't connect to the VNC server on the client.  Make sure the VNC server is installed and running on "
    L"the client.";

// The address goes into a web address: only a dotted IPv4 address is taken.
bool IsIPv4Address(const std::wstring& text) {
  in_addr address{};
  return inet_pton(AF_INET, tolmira::text::narrow(text).c_str(), &address) == 1;
}

}  // namespace

HRESULT CComponent::RemoteShadow(CNode* node) {
  DbConnection* db = RequireClient(node);
  if (db == nullptr) return S_FALSE;
  if (!HasRight(node, &CPermissions::REMOTESDW, kNoShadowRight)) return S_FALSE;
  CLIENTINFO client;
  const std::wstring mac = node->m_pClientInfo->CLMACADD;
  if (!m_pComponentData->Database()->GetClientInfo(db, &mac, &client)) return S_FALSE;
  if (client.IPADDR.empty() || !IsIPv4Address(client.IPADDR)) {
    ShowWarning(kNoAddressText);
    return S_FALSE;
  }

  // The viewer's location is asked for and stored; the page is what shows.
  if (!quillane::EnsureVNCViewerLocation(nullptr)) return S_FALSE;

  CNode* group = node->m_pParent;
  if (group == nullptr || m_pConsole == nullptr) {
    ShowNullPointer();
    return S_FALSE;
  }
  group->m_webAddress = L"http://" + client.IPADDR + (client.OS == L"LX" ? L":0/" : L":5800/");
  group->m_bWebViewOnce = true;
  if (FAILED(m_pConsole->SelectScopeItem(group->m_hScopeItem))) {
    ShowWarning(tolmira::text::format(kNotShownText, kProductName));
  }
  return S_OK;
}
