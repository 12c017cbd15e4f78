// The scope pane's context menu (IExtendContextMenu): the items each node
// type offers, the dispatch of their commands, and the two handlers of its
// own, adding a database and switching the current client view.
#include <algorithm>
#include <array>

#include "console/controls/MessageBoxes.h"
#include "console/module/SnapinIds.h"
#include "console/scope/ComponentData.h"
#include "console/scope/menu/ScopeMenuItems.h"
#include "console/tree/DataObject.h"
#include "console/tree/DataObjectExtract.h"
#include "console/tree/NodeTypes.h"
#include "platform/text/format.h"

namespace {

constexpr const wchar_t* kDatabaseNotOpenText =
    L"The database either has errors or is not open.  Please correct any errors (shown by an error node) then "
    L"open it before running a wizard.";
// The button of the view selection that starts the view wizard.
constexpr int kViewWizardButton = 337;

bool IsClientTreeType(std::int32_t type) {
  return type >= NODETYPE_CLIENT_MANAGER && type <= NODETYPE_GROUP_LEVEL3;
}

}  // namespace

HRESULT CComponentData::AddMenuItems(IDataObject* dataObject, IContextMenuCallback* callback, long* allowed) {
  const CDataObject* object = ExtractDataObjectContainer(dataObject, false);
  if (object == nullptr || callback == nullptr || allowed == nullptr) return S_FALSE;
  const std::int32_t type = object->GetNodeType();
  const CNode* node = object->GetCookieNode();

  HRESULT result = S_FALSE;
  const auto add = [&](long command) {
    const ScopeMenuItem& entry = FindScopeMenuItem(command);
    if (!entry.offeredWith(*allowed)) return;
    std::wstring name(entry.name);
    std::wstring status(entry.statusText);
    CONTEXTMENUITEM item;
    item.strName = name.data();
    item.strStatusBarText = status.data();
    item.lCommandID = entry.command;
    item.lInsertionPointID = entry.insertionPoint;
    result = callback->AddItem(&item);
  };

  add(kMenuRunWizard);
  if (type == NODETYPE_ROOT) {
    add(kMenuNewDatabase);
    return result;
  }
  if (type == NODETYPE_DATABASE) {
    if (node == nullptr) {
      ShowNullPointer();
      return S_FALSE;
    }
    // The export works on the open database; a closed one offers Open.
    add(node->m_pDatabaseHandle != nullptr ? kMenuExportTables : kMenuOpen);
    return result;
  }
  if (IsClientTreeType(type)) {
    const std::optional<tag_VIEWINFO> view = GetCurrentViewInfo(false, node);
    if (!view) return S_FALSE;
    add(kMenuNewClient);
    if (type != NODETYPE_GROUP_LEVEL3 && type - NODETYPE_CLIENT_MANAGER != view->LEVELS) add(kMenuNewGroup);
    add(kMenuFindAllClients);
    add(kMenuFindNewClients);
    add(kMenuSwitchView);
    return result;
  }
  for (const ScopeMenuItem& entry : ScopeMenuItems()) {
    if (std::find(entry.nodeTypes.begin(), entry.nodeTypes.end(), type) != entry.nodeTypes.end()) add(entry.command);
  }
  return result;
}

HRESULT CComponentData::Command(long command, IDataObject*) {
  if (command != kMenuNewDatabase && command != kMenuOpen) {
    const CNode* database = m_pCurrentNode != nullptr ? m_pCurrentNode->m_pDatabaseNode : nullptr;
    if (database == nullptr || database->m_pDatabaseHandle == nullptr) {
      quillane::MsgBoxText(tolmira::text::format(kNoDatabaseNodeText, kProductName), nullptr, quillane::kBoxWarning);
      return S_FALSE;
    }
  }
  switch (command) {
    case kMenuRunWizard: {
      const CNode* database = m_pCurrentNode->m_pDatabaseNode;
      if (database->FindNode(NODETYPE_CLIENT_MANAGER, 0) == nullptr) {
        quillane::MsgBoxText(kDatabaseNotOpenText, nullptr, quillane::kBoxWarning);
        break;
      }
      RunWizardChooser();
      break;
    }
    case kMenuNewGroup: OnNewGroup(); break;
    case kMenuNewPackage: OnNewPackage(); break;
    case kMenuNewUser: OnNewUser(); break;
    case kMenuNewUpdate: OnNewUpdate(); break;
    case kMenuNewView: OnNewView(); break;
    case kMenuCategoryProperties: OnCategoryProperties(); break;
    case kMenuNewReport: OnNewReport(); break;
    case kMenuNewSubnet: OnNewSubnet(); break;
    case kMenuFindNewClients: OnFindClients(false); break;
    case kMenuProperties: OnProperties(m_pCurrentNode); break;
    case kMenuNewDatabase: OnAddDatabase(); break;
    case kMenuSwitchView: OnChangeCurrentView(); break;
    case kMenuNewClient: OnNewClient(); break;
    case kMenuArchiveLog: OnArchiveLog(); break;
    case kMenuNewDefaultConfiguration: OnNewDefaultConfiguration(); break;
    case kMenuOpen:
      if (m_pCurrentNode == nullptr) break;
      if (m_pCurrentNode->m_bExpanded) {
        OpenDatabase(m_pCurrentNode);
      } else {
        SelectScopeNode(m_pCurrentNode);
      }
      break;
    case kMenuExportTables: OnExportTables(); break;
    case kMenuNewRepository: OnNewRepository(); break;
    case kMenuFindAllClients: OnFindClients(true); break;
    case kMenuNewIPRange: OnNewIPRange(); break;
    default:
      break;
  }
  return S_FALSE;
}

void CComponentData::OnAddDatabase() { RunDatabaseWizard(); }

void CComponentData::OnChangeCurrentView() {
  IDatabaseComponent* database = Database();
  CNode* manager = GetClientManagerNode();
  if (database == nullptr || m_pCurrentNode == nullptr) return ShowNullPointer();
  SelectScopeNode(manager);
  DbConnection* handle = m_pCurrentNode->m_pDatabaseHandle;
  std::wstring viewName;
  const int answer = RunSelectViewDialog(handle, viewName);
  if (answer == IDOK) {
    if (!database->SetCurrentView(handle, &viewName)) return ShowLastError();
    RefreshClientManager();
    if (CNode* rebuilt = GetClientManagerNode()) rebuilt->m_bExpanded = true;
    if (CNode* views = m_pCurrentNode->FindNode(NODETYPE_CONFIGURATION_MANAGER, NODETYPE_CLIENT_VIEWS)) {
      views->m_bViewsChanged = true;
    }
  } else if (answer == kViewWizardButton) {
    RunViewWizard();
  }
}
