// The scope pane's context menu (IExtendContextMenu): the items each node
// type offers; their commands are the commands floor's (commands/menu/).
#include <algorithm>

#include "console/scope/ComponentData.h"
#include "console/scope/PaneCommands.h"
#include "console/scope/menu/ScopeMenuItems.h"
#include "console/tree/DataObject.h"
#include "console/tree/DataObjectExtract.h"
#include "console/tree/NodeTypes.h"

namespace {

// The client tree's node types must be consecutive, from the client manager to the level-3 group,
// for this range check to hold.
bool IsClientTreeType(std::int32_t type) {
  return type >= NODETYPE_CLIENT_MANAGER && type <= NODETYPE_GROUP_LEVEL3;
}

}  // namespace

// Returns S_FALSE when nothing was added; otherwise it returns the HRESULT of the last AddItem
// call only.
HRESULT CComponentData::AddMenuItems(IDataObject* dataObject, IContextMenuCallback* callback, long* allowed) {
  const CDataObject* object = ExtractDataObjectContainer(dataObject, false);
  if (object == nullptr || callback == nullptr || allowed == nullptr) return S_FALSE;
  const std::int32_t type = object->GetNodeType();
  const CNode* node = object->GetCookieNode();

  HRESULT result = S_FALSE;
  // An item whose insertion-allowed bit is absent from allowed is skipped without changing result.
  const auto add = [&](long command) {
    const ScopeMenuItem& entry = FindScopeMenuItem(command);
    if (!entry.offeredWith(*allowed)) return;
    // The texts are copied into local strings because CONTEXTMENUITEM takes non-const pointers;
    // the copies live only until AddItem returns.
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
  // The root offers only Run Wizard and New Database.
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
    // type minus NODETYPE_CLIENT_MANAGER is the node's depth below the manager. With a two-level
    // view, depths 0 and 1 offer New Group and depth 2 does not; a level-3 group never does.
    if (type != NODETYPE_GROUP_LEVEL3 && type - NODETYPE_CLIENT_MANAGER != view->LEVELS) add(kMenuNewGroup);
    add(kMenuFindAllClients);
    add(kMenuFindNewClients);
    add(kMenuSwitchView);
    return result;
  }
  // Every other node type gets each table item that lists it; rule-only items have empty lists and
  // never match here.
  for (const ScopeMenuItem& entry : ScopeMenuItems()) {
    if (std::find(entry.nodeTypes.begin(), entry.nodeTypes.end(), type) != entry.nodeTypes.end()) add(entry.command);
  }
  return result;
}

// Every scope command goes to m_pCommands; the data object is not consulted.
HRESULT CComponentData::Command(long command, IDataObject*) { return m_pCommands->ScopeCommand(*this, command); }
