// The commands of the scope pane's context menu: the dispatch of each item
// to its handler, and the two handlers of its own, adding a database and
// switching the current client view.
#include "console/app/SnapinIds.h"
#include "console/controls/MessageBoxes.h"
#include "console/scope/ComponentData.h"
#include "console/scope/menu/ScopeMenuItems.h"
#include "console/tree/NodeTypes.h"
#include "platform/text/format.h"

namespace {

// Shown by the run-wizard command when the current database node has no client manager node
// anywhere below it.
constexpr const wchar_t* kDatabaseNotOpenText =
    L"The database either has errors or is not open.  Please correct any errors (shown by an error node) then "
    L"open it before running a wizard.";
// The button of the view selection that starts the view wizard.
constexpr int kViewWizardButton = 337;

}  // namespace

// Every command except adding and opening a database needs the current node's database node to
// hold a connection handle; without one the user gets a warning and nothing runs. Both return
// paths give S_FALSE, so the caller cannot tell a handled command from a refused one.
HRESULT CComponentData::RunMenuCommand(long command) {
  if (command != kMenuNewDatabase && command != kMenuOpen) {
    const CNode* database = m_pCurrentNode != nullptr ? m_pCurrentNode->m_pDatabaseNode : nullptr;
    if (database == nullptr || database->m_pDatabaseHandle == nullptr) {
      quillane::MsgBoxText(tolmira::text::format(kNoDatabaseNodeText, kProductName), nullptr, quillane::kBoxWarning);
      return S_FALSE;
    }
  }
  switch (command) {
    case kMenuRunWizard: {
      // The guard above has already proved that m_pCurrentNode and its database node are non-null.
      const CNode* database = m_pCurrentNode->m_pDatabaseNode;
      if (database->FindNode(NODETYPE_CLIENT_MANAGER, 0) == nullptr) {
        quillane::MsgBoxText(kDatabaseNotOpenText, nullptr, quillane::kBoxWarning);
        break;
      }
      // The chooser starts only once the database shows a client manager node.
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
    // Open is exempt from the guard, so it checks the current node itself. An expanded node is
    // opened, and an unexpanded one is only selected.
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

// The client manager is selected before the view dialog runs. OK sets the chosen view and
// refreshes the client manager. The wizard button instead passes the name the dialog filled to the
// view wizard. Any other answer changes nothing.
void CComponentData::OnChangeCurrentView() {
  IDatabaseComponent* database = Database();
  CNode* manager = GetClientManagerNode();
  if (database == nullptr || m_pCurrentNode == nullptr) return ShowNullPointer();
  SelectScopeNode(manager);
  DbConnection* handle = m_pCurrentNode->m_pDatabaseHandle;
  std::wstring viewName;
  const int answer = RunSelectViewDialog(handle, viewName);
  if (answer == IDOK) {
    // A refused view shows the last error and skips the refresh and both flags.
    if (!database->SetCurrentView(handle, &viewName)) return ShowLastError();
    RefreshClientManager();
    // The node is looked up again after RefreshClientManager instead of reusing `manager`, so the
    // flag is set on whatever node the tree holds now.
    if (CNode* rebuilt = GetClientManagerNode()) rebuilt->m_bExpanded = true;
    if (CNode* views = m_pCurrentNode->FindNode(NODETYPE_CONFIGURATION_MANAGER, NODETYPE_CLIENT_VIEWS)) {
      views->m_bViewsChanged = true;
    }
  } else if (answer == kViewWizardButton) {
    RunViewWizard(viewName);
  }
}
