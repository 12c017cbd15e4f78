// The context menu of a result item (IExtendContextMenu): the commands of
// one client (fewer for the systems that cannot carry them out), of a view,
// and the Properties of the other items that have them; and what each
// command does.
#include <array>
#include <string>
#include <vector>

#include "console/result/ClientCommandIds.h"
#include "console/result/Component.h"
#include "console/scope/ComponentData.h"
#include "console/scope/PaneCommands.h"
#include "console/scope/menu/ScopeMenuItems.h"
#include "console/tree/DataObject.h"
#include "console/tree/DataObjectExtract.h"
#include "console/tree/Node.h"
#include "console/tree/NodeTypes.h"

namespace {

// One context-menu entry for a client: its text, its status-bar text, its command id, and the OS
// values of clients that are not offered it.
struct ResultMenuItem {
  const wchar_t* name;
  const wchar_t* statusText;
  long command;
  // The client systems that do not get the item.
  std::vector<std::wstring> leftOutForOs;
};

// Built once, on first call, and kept for the whole run. The order here is the order in which the
// items are added. Reboot and Properties have empty lists, so a client whose OS is "ZQ" gets just
// those two, and one whose OS is "LX" gets six of the eight.
const std::vector<ResultMenuItem>& ClientItems() {
  static const std::vector<ResultMenuItem> items = {
      {L"Change Client Information", L"Changes the selected client's information", kClientChangeInfo,
       {L"ZQ", L"LX"}},
      // The network settings dialog, beside the other change of the client;
      // a client of the SNMP-managed family is offered only Reboot and
      // Properties.
      {L"Client Network Settings", L"Changes the selected client's network settings", kClientNetworkSettings,
       {L"ZQ"}},
      {L"Reboot", L"Reboot the selected client", kClientReboot, {}},
      {L"Refresh Client Info", L"Refresh client information", kClientRefreshInfo, {L"ZQ"}},
      {L"Remote Shadow", L"Remote control the selected client", kClientRemoteShadow, {L"ZQ", L"CE"}},
      {L"Shutdown", L"Shutdown the selected client", kClientShutdown, {L"ZQ", L"LX"}},
      {L"Wake On LAN", L"Wake the selected client", kClientWake, {L"ZQ"}},
      {L"Properties", L"Shows the selected client's properties", kMenuProperties, {}},
  };
  return items;
}

constexpr const wchar_t* kItemProperties = L"Shows the selected node's properties";

// The items that offer only Properties.
constexpr auto kPropertiesOnly = std::to_array<std::int32_t>({37, 40, 34, 9, 10, 13, 68});

// CONTEXTMENUITEM takes writable string pointers, so the texts are copied into local strings that
// live until callback.AddItem returns.
HRESULT AddItem(IContextMenuCallback& callback, const wchar_t* name, const wchar_t* statusText, long command) {
  std::wstring itemName(name);
  std::wstring status(statusText);
  CONTEXTMENUITEM item;
  item.strName = itemName.data();
  item.strStatusBarText = status.data();
  item.lCommandID = command;
  item.lInsertionPointID = CCM_INSERTIONPOINTID_PRIMARY_TOP;
  return callback.AddItem(&item);
}

// Compares the client's OS value exactly, case-sensitively, with each left-out entry. An empty
// list offers the item to every client.
bool OffersTo(const ResultMenuItem& item, const std::wstring& os) {
  for (const std::wstring& leftOut : item.leftOutForOs) {
    if (leftOut == os) return false;
  }
  return true;
}

}  // namespace

// Items are added only for a result-item data object when the console allows top-level insertion.
// Anything else gets S_FALSE and no items. The value returned is that of the last AddItem call, or
// S_FALSE when no item was added.
HRESULT CComponent::AddMenuItems(IDataObject* dataObject, IContextMenuCallback* callback, long* allowed) {
  const CDataObject* object = ExtractDataObjectContainer(dataObject, false);
  if (object == nullptr || callback == nullptr || allowed == nullptr || object->GetType() != CCT_RESULT ||
      (*allowed & CCM_INSERTIONALLOWED_TOP) == 0) {
    return S_FALSE;
  }
  const std::int32_t kind = object->GetNodeType();
  const CNode* node = object->GetCookieNode();
  HRESULT result = S_FALSE;
  // A client without client info gets no items at all, since the OS filter needs its record.
  if (kind == NODETYPE_CLIENT && node != nullptr && node->m_pClientInfo != nullptr) {
    for (const ResultMenuItem& item : ClientItems()) {
      if (OffersTo(item, node->m_pClientInfo->OS)) result = AddItem(*callback, item.name, item.statusText, item.command);
    }
  } else if (kind == NODETYPE_VIEW) {
    AddItem(*callback, L"Set Current View", L"Switch client manager view", kMenuSwitchView);
    result = AddItem(*callback, L"Properties", kItemProperties, kMenuProperties);
  } else if (IsOneOf(kind, kPropertiesOnly)) {
    result = AddItem(*callback, L"Properties", kItemProperties, kMenuProperties);
  }
  return result;
}

// Every command needs a node with a database handle and the component data. Without them, the
// null-pointer message is shown.
HRESULT CComponent::Command(long command, IDataObject* dataObject) {
  CNode* node = ExtractNodePointer(dataObject, false);
  if (node == nullptr || node->m_pDatabaseHandle == nullptr || m_pComponentData == nullptr) {
    ShowNullPointer();
    return S_FALSE;
  }
  switch (node->m_nNodeType) {
    case NODETYPE_CLIENT:
      if (node->m_pClientInfo == nullptr) {
        ShowNullPointer();
        return S_FALSE;
      }
      if (command == kMenuProperties) {
        m_pComponentData->Commands().Properties(*m_pComponentData, node);
        return S_OK;
      }
      return m_pComponentData->Commands().ClientCommand(*this, command, node);
    case NODETYPE_VIEW:
      // A view's other commands leave the switch and reach the Properties check below.
      if (command == kMenuSwitchView) return SetCurrentView(node);
      break;
    default:
      break;
  }
  // For any other node only Properties acts. An unknown command still returns S_OK and does
  // nothing.
  if (command == kMenuProperties) m_pComponentData->Commands().Properties(*m_pComponentData, node);
  return S_OK;
}

// Needs the component data's database and a view node with view info. A failed database call shows
// the last error and leaves the tree untouched.
HRESULT CComponent::SetCurrentView(CNode* view) {
  IDatabaseComponent* database = m_pComponentData->Database();
  if (database == nullptr || view->m_pViewInfo == nullptr) {
    ShowNullPointer();
    return S_FALSE;
  }
  if (!database->SetCurrentView(view->m_pDatabaseHandle, &view->m_pViewInfo->VIEWNAME)) {
    m_pComponentData->ShowLastError();
    return S_FALSE;
  }
  CNode* parent = view->m_pParent;
  if (parent == nullptr) return S_OK;
  // Covers every type numbered from NODETYPE_CLIENT_MANAGER to NODETYPE_CLIENT inclusive. Such a
  // parent only has the Client Manager rebuilt.
  if (parent->m_nNodeType >= NODETYPE_CLIENT_MANAGER && parent->m_nNodeType <= NODETYPE_CLIENT) {
    m_pComponentData->RefreshClientManager();
  } else if (parent->m_nNodeType == NODETYPE_CLIENT_VIEWS) {
    // From the views folder, the Client Manager is selected before its rebuild. Then the folder is
    // selected again and its result pane redrawn, so the list ends on the views folder.
    m_pComponentData->SelectScopeNode(m_pComponentData->GetClientManagerNode());
    m_pComponentData->RefreshClientManager();
    m_pComponentData->SelectScopeNode(parent);
    m_pComponentData->UpdateResultPane(parent);
  }
  return S_OK;
}
