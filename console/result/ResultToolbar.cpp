// The result pane's toolbar: its buttons, which of them each selected type
// shows, and what a click does. The commands that create something or open
// a wizard are the scope pane's; those that act on one client are the
// client commands'.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "console/app/InterfaceHelpers.h"
#include "console/app/SnapinIds.h"
#include "console/app/SnapinPictures.h"
#include "console/controls/MessageBoxes.h"
#include "console/result/ClientCommandIds.h"
#include "console/result/Component.h"
#include "console/scope/ComponentData.h"
#include "console/scope/PaneCommands.h"
#include "console/scope/menu/ScopeMenuItems.h"
#include "console/tree/DataObject.h"
#include "console/tree/DataObjectExtract.h"
#include "console/tree/Node.h"
#include "console/tree/NodeTypes.h"
#include "platform/text/format.h"
#include "platform/ui/message_box.h"

namespace {

// Handled here in OnToolbarButton, not by the scope pane's command dispatch.
constexpr long kButtonRebuildBootFloppies = 32808;

// Which types show a button; a client (type 6) shows it unless its OS is
// one of `hiddenForOs`.
struct ToolbarButtonRule {
  const wchar_t* text;
  const wchar_t* tooltip;
  long command;
  // The node types that show the button; an empty list never shows it through ShownFor.
  std::vector<std::int32_t> types;
  // OS values compared exactly, case included, with the client's OS.
  std::vector<std::wstring> hiddenForOs;
};

// Built once, on the first call. A button's position here is also its image in the IDB_TOOLBAR
// strip, so reordering rows needs the strip reordered too.
const std::vector<ToolbarButtonRule>& ToolbarButtons() {
  static const std::vector<ToolbarButtonRule> buttons = {
      {L"Run a wizard", nullptr, kMenuRunWizard, {}, {}},
      {L"Change the Client Manager view", nullptr, kMenuSwitchView, {2, 3, 4, 5, 6, 42, 43}, {}},
      {L"Create a new Client Manager view", nullptr, kMenuNewView, {2, 3, 4, 5, 6, 42, 43}, {}},
      {L"Create a new client group", nullptr, kMenuNewGroup, {2, 3, 4}, {}},
      {L"Refresh client information", nullptr, kClientRefreshInfo, {6, 7}, {L"ZQ"}},
      {L"Find all clients", nullptr, kMenuFindAllClients, {2, 3, 4, 5, 6}, {}},
      {L"Find new clients", nullptr, kMenuFindNewClients, {2, 3, 4, 5, 6}, {}},
      {L"Manually add a new client", nullptr, kMenuNewClient, {2, 3, 4, 5, 6, 7}, {}},
      {L"Set up default client configuration", nullptr, kMenuNewDefaultConfiguration, {67, 68}, {}},
      {L"Remotely shadow a client", nullptr, kClientRemoteShadow, {6}, {L"ZQ", L"CE"}},
      {L"Change client information", nullptr, kClientChangeInfo, {6}, {L"ZQ", L"LX"}},
      {L"Reboot a client", nullptr, kClientReboot, {6}, {}},
      {L"Shutdown the client", nullptr, kClientShutdown, {6}, {L"ZQ", L"LX"}},
      {L"Wake a client", nullptr, kClientWake, {6}, {L"ZQ"}},
      {L"Rebuild the boot floppies", nullptr, kButtonRebuildBootFloppies, {8, 9, 10}, {}},
      {L"Create a new software package", nullptr, kMenuNewPackage, {8, 9, 10}, {}},
      {L"Create a new user", nullptr, kMenuNewUser, {33, 34}, {}},
      {L"Schedule a software update", nullptr, kMenuNewUpdate, {8, 9, 10, 12, 13}, {}},
      {L"Create a new report", nullptr, kMenuNewReport, {15, 16, 21}, {}},
      {L"Save the current report", nullptr, kClientSaveReport, {17, 22, 30}, {}},
      {L"Create a new subnet", nullptr, kMenuNewSubnet, {36, 37}, {}},
      {L"Archive log entries", nullptr, kMenuArchiveLog, {15, 21}, {}},
      {L"Add a Software Repository", nullptr, kMenuNewRepository, {50, 51}, {}},
      {L"Properties", nullptr, kMenuProperties, {6, 9, 10, 13, 34, 37, 40, 43, 68}, {}},
      {L"Export Database Tables", L"Export database tables", kMenuExportTables, {67, 68}, {}},
      {L"Create a new IP range", nullptr, kMenuNewIPRange, {70, 71}, {}},
  };
  return buttons;
}

// A listed type shows the button; for a client with client information, an OS equal to an entry of
// hiddenForOs hides it, e.g. Shutdown for a client whose OS is L"LX". A client without client
// information shows every button listing type 6.
bool ShownFor(const ToolbarButtonRule& button, const CNode& node, std::int32_t type) {
  if (std::find(button.types.begin(), button.types.end(), type) == button.types.end()) return false;
  if (type != NODETYPE_CLIENT || node.m_pClientInfo == nullptr) return true;
  const std::wstring& os = node.m_pClientInfo->OS;
  return std::find(button.hiddenForOs.begin(), button.hiddenForOs.end(), os) == button.hiddenForOs.end();
}

// String 1097 and its list of causes.
constexpr const wchar_t* kRebuildQuestion =
    L"Boot floppies are used by %s's PXE services to re-image client devices.  You may need to rebuild the boot "
    L"floppies for PXE to work properly if any of the following have changed:\n"
    L"\n\t* The name of a machine containing a software repository\n\t* An I.P. address of a machine containing a "
    L"software repository\n\t* The Windows share name of the software repository\n\nWould you like to rebuild the "
    L"boot floppies?";

}  // namespace

HRESULT CComponent::SetControlbar(IControlbar* controlbar) {
  if (controlbar == nullptr) return E_INVALIDARG;
  // The new pointer is referenced before the old one is released, so passing the same control bar
  // again keeps it alive.
  controlbar->AddRef();
  SafeReleaseInterface(&m_pControlbar);
  m_pControlbar = controlbar;
  // The toolbar is created once; a failed creation leaves m_pToolbar null and is tried again on
  // the next call.
  if (m_pToolbar == nullptr) CreateToolbar();
  return S_OK;
}

void CComponent::CreateToolbar() {
  IUnknown* control = nullptr;
  if (FAILED(m_pControlbar->Create(TOOLBAR, this, &control)) || control == nullptr) return;
  const HRESULT asked = control->QueryInterface(IID_IToolbar, reinterpret_cast<void**>(&m_pToolbar));
  // The IUnknown from Create is released once the IToolbar reference has been taken.
  control->Release();
  if (FAILED(asked)) return;
  const std::vector<ToolbarButtonRule>& rules = ToolbarButtons();
  m_hToolbarStrip = LoadSnapinBitmap(IDB_TOOLBAR);
  m_pToolbar->AddBitmap(static_cast<int>(rules.size()), m_hToolbarStrip, 16, 16, kSnapinMaskColour);
  std::vector<std::wstring> texts;
  // Two strings per button: the label at index 2i and the tooltip at 2i+1.
  texts.reserve(rules.size() * 2);
  std::vector<MMCBUTTON> buttons;
  for (std::size_t index = 0; index < rules.size(); ++index) {
    texts.emplace_back(rules[index].text);
    // A rule without a tooltip uses its label.
    texts.emplace_back(rules[index].tooltip != nullptr ? rules[index].tooltip : rules[index].text);
    MMCBUTTON button;
    button.nBitmap = static_cast<int>(index);
    button.idCommand = rules[index].command;
    button.fsState = TBSTATE_ENABLED;
    button.fsType = TBSTYLE_BUTTON;
    buttons.push_back(button);
  }
  // The text pointers are taken only after texts has stopped growing, since a reallocation could
  // move the strings' buffers.
  for (std::size_t index = 0; index < buttons.size(); ++index) {
    buttons[index].lpButtonText = texts[index * 2].data();
    buttons[index].lpTooltipText = texts[index * 2 + 1].data();
  }
  m_pToolbar->AddButtons(static_cast<int>(buttons.size()), buttons.data());
}

HRESULT CComponent::ControlbarNotify(MMC_NOTIFY_TYPE event, LPARAM arg, LPARAM param) {
  switch (event) {
    case MMCN_SELECT:
      // LOWORD of arg tells a scope item from a result item and HIWORD is non-zero for a
      // selection; a deselection changes nothing, so the toolbar stays as the last selection left
      // it.
      if (param != 0 && HIWORD(arg) != 0) ShowToolbarFor(reinterpret_cast<IDataObject*>(param), LOWORD(arg) != 0);
      return S_OK;
    case MMCN_DESELECT_ALL:
      return S_OK;
    case MMCN_BTN_CLICK:
      return OnToolbarButton(static_cast<long>(param));
    default:
      return S_FALSE;
  }
}

void CComponent::ShowToolbarFor(IDataObject* dataObject, bool scopeItem) {
  if (m_pControlbar == nullptr || m_pToolbar == nullptr) return;
  CNode* current = m_pComponentData != nullptr ? m_pComponentData->GetCurrentNode() : nullptr;
  // Read only for a result selection, to learn whether several items are selected.
  const CDataObject* object = ExtractDataObjectContainer(dataObject, false);
  CNode* node = nullptr;
  std::int32_t type = 0;
  if (scopeItem) {
    node = ExtractNodePointer(dataObject, false);
    // A scope item whose data object names no node uses the current node.
    if (node == nullptr) node = current;
    if (node != nullptr) type = node->m_nNodeType;
  } else {
    node = m_pSelectedNode != nullptr ? m_pSelectedNode : current;
    // Several items of the current node show the buttons of their plural type.
    const bool several = object != nullptr && object->GetNodeCount() > 1;
    if (node != nullptr) type = several ? object->GetNodeType() : node->m_nNodeType;
  }
  // Without a node the toolbar is taken off the control bar altogether.
  if (node == nullptr) {
    m_pControlbar->Detach(m_pToolbar);
    return;
  }
  m_pControlbar->Attach(TOOLBAR, m_pToolbar);
  SetButtonVisibility(node, type);
}

void CComponent::SetButtonVisibility(const CNode* node, std::int32_t type) {
  for (const ToolbarButtonRule& button : ToolbarButtons()) {
    // Run a wizard is never touched here, so it keeps the enabled, visible state it was created
    // with.
    if (button.command == kMenuRunWizard) continue;
    bool shown = ShownFor(button, *node, type);
    if (shown && button.command == kMenuNewGroup) {
      // The last level of the view takes no new groups; a view that cannot be
      // read leaves the button as it was.
      const std::optional<tag_VIEWINFO> view = m_pComponentData->GetCurrentViewInfo(false, node);
      if (!view) continue;
      // The level is the type minus the Client Manager's: with a view of 2 levels, the node whose
      // type is two above the Client Manager's hides New Group, while the Client Manager (0) and
      // the node one above it (1) show it.
      shown = view->LEVELS != type - NODETYPE_CLIENT_MANAGER;
    }
    if (shown) {
      m_pToolbar->SetButtonState(button.command, HIDDEN, FALSE);
      // A shown button is also re-enabled; a hidden one keeps whatever enabled state it had.
      m_pToolbar->SetButtonState(button.command, ENABLED, TRUE);
    } else {
      m_pToolbar->SetButtonState(button.command, HIDDEN, TRUE);
    }
  }
}

HRESULT CComponent::OnToolbarButton(long command) {
  if (m_pComponentData == nullptr) return S_FALSE;
  const CNode* current = m_pComponentData->GetCurrentNode();
  const CNode* source = m_pSelectedNode != nullptr ? m_pSelectedNode : current;
  // Every button, Run a wizard included, needs a selected or current node with a database handle;
  // otherwise the warning and S_FALSE.
  if (source == nullptr || source->m_pDatabaseHandle == nullptr) {
    quillane::MsgBoxText(tolmira::text::format(kNoDatabaseNodeText, kProductName), nullptr, quillane::kBoxWarning);
    return S_FALSE;
  }
  switch (command) {
    case kButtonRebuildBootFloppies:
      if (tolmira::ui::MessageBox(nullptr, tolmira::text::format(kRebuildQuestion, kProductName), kProductName,
                                  tolmira::ui::MB_YESNO | tolmira::ui::MB_ICONQUESTION) == tolmira::ui::IDYES) {
        // A null handle queues the rebuild for the current node's database; S_OK follows whether
        // or not the user agreed.
        m_pComponentData->QueueBootFloppyRebuild(nullptr);
      }
      return S_OK;
    case kMenuProperties:
      // The selected item is passed as it is, null included, not the fallback source.
      m_pComponentData->Commands().Properties(*m_pComponentData, m_pSelectedNode);
      return S_OK;
    case kClientReboot:
    case kClientWake:
    case kClientRemoteShadow:
    case kClientChangeInfo:
    case kClientShutdown:
    case kClientRefreshInfo:
    case kClientSaveReport:
      // The client commands are given this component, as the result pane they act through.
      return m_pComponentData->Commands().ClientCommand(*this, command, m_pSelectedNode);
    default:
      // Every other button runs the scope pane's context-menu command with no data object, so a
      // button and its menu item take the same path.
      return m_pComponentData->Command(command, nullptr);
  }
}
