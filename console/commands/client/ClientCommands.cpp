// The commands that act on one client: each asks, when it must, and queues
// a real-time command for the client-communications service, an action
// word or the path of a temporary script.
#include "console/app/SnapinIds.h"
#include "console/commands/client/ClientScript.h"
#include "console/controls/ConsoleStrings.h"
#include "console/controls/DlgInformation.h"
#include "console/controls/MessageBoxes.h"
#include "console/dialogs/DlgQuickGuiNetSettings.h"
#include "console/dialogs/clients/DlgClientInfo.h"
#include "console/result/ClientCommandIds.h"
#include "console/result/Component.h"
#include "console/scope/ComponentData.h"
#include "console/scope/rights/PermissionRefusal.h"
#include "console/tree/Node.h"
#include "platform/text/format.h"
#include "platform/ui/message_box.h"

namespace {

using tolmira::text::format;

// Confirm puts the node's name in place of the single %s in each question.
constexpr const wchar_t* kRebootQuestion = L"Are you sure you want to reboot the client '%s'?";
constexpr const wchar_t* kShutdownQuestion = L"Are you sure you want to shutdown client '%s'?";
constexpr const wchar_t* kWakeQuestion = L"Are you sure you want to wake client '%s'?";
// Shown only after the WakeOnLAN command is queued; the %s takes the product name.
constexpr const wchar_t* kWakeNote =
    L"Please note that it may take 2-3 minutes for a client to wake, boot, and be able to respond to %s.";
constexpr const wchar_t* kWakeNoteWarning = L"WOL 2 Min Delay";
constexpr const wchar_t* kNoScriptText =
    L"%s could not build the temporary script file required to change the client's information.";
constexpr const wchar_t* kNoClientInfoRight =
    L"You do not have permission to modify client information, including the groups they belong to.  Please "
    L"contact your administrator to obtain permission.";
constexpr const wchar_t* kValuesDoNotFit =
    L"The client's information cannot be sent: a line break or a double quote in a value would break the script "
    L"line.";

}  // namespace

// Returns the node's database handle only when the node, that handle, its client record, the
// component data and the database component all exist. Otherwise it shows the null-pointer message
// and returns null. Every client command calls it first, so QueueCommand and the dialogs can read
// m_pClientInfo without checking it again.
DbConnection* CComponent::RequireClient(const CNode* node) const {
  if (node == nullptr || node->m_pDatabaseHandle == nullptr || !node->m_pClientInfo || m_pComponentData == nullptr ||
      m_pComponentData->Database() == nullptr) {
    ShowNullPointer();
    return nullptr;
  }
  return node->m_pDatabaseHandle;
}

// `right` names the BOOL member of CPermissions to test, as &CPermissions::CHGCLINFO does. The
// permissions are read for the node's own database, and their warnings go to ShowWarning. When the
// right is missing, CheckPermission shows `text` through ShowPermissionRefusal.
bool CComponent::HasRight(const CNode* node, BOOL CPermissions::*right, const wchar_t* text) const {
  const CPermissions rights(m_pComponentData->Database(), node->m_pDatabaseHandle,
                            [this](const std::wstring& warning) { ShowWarning(warning); });
  return CheckPermission(rights, right, text, ShowPermissionRefusal) != FALSE;
}

// Only Yes counts as consent; No gives false and the caller queues nothing.
bool CComponent::Confirm(const wchar_t* question, const CNode* node) const {
  return tolmira::ui::MessageBox(nullptr, format(question, node->m_szName), kProductName,
                                 tolmira::ui::MB_YESNO | tolmira::ui::MB_ICONQUESTION) == tolmira::ui::IDYES;
}

// The command is keyed by the client's MAC address, and its action is either an action word or the
// path of a script file. When AddCommand fails, the last error is shown and S_FALSE comes back.
// Callers treat anything but S_OK as "not queued".
HRESULT CComponent::QueueCommand(const CNode* node, const std::wstring& action) {
  COMMANDINFO command;
  command.CLMACADD = node->m_pClientInfo->CLMACADD;
  command.ACTION = action;
  if (!m_pComponentData->Database()->AddCommand(node->m_pDatabaseHandle, &command)) {
    ShowLastError();
    return S_FALSE;
  }
  return S_OK;
}

// The lines go into a temporary script first, and only that file's path is queued. If the file
// cannot be written, nothing is queued.
HRESULT CComponent::QueueScript(const CNode* node, std::wstring_view lines) {
  std::wstring path;
  if (!WriteTempScript(node, lines, path)) {
    ShowWarning(format(kNoScriptText, kProductName));
    return S_FALSE;
  }
  return QueueCommand(node, path);
}

HRESULT CComponent::RebootClient(CNode* node) {
  if (RequireClient(node) == nullptr) return S_FALSE;
  if (!Confirm(kRebootQuestion, node)) return S_FALSE;
  return QueueCommand(node, L"Reboot");
}

HRESULT CComponent::ShutdownClient(CNode* node) {
  if (RequireClient(node) == nullptr) return S_FALSE;
  if (!Confirm(kShutdownQuestion, node)) return S_FALSE;
  // Unlike a reboot, a shutdown goes through a script holding the single line "SD".
  return QueueScript(node, L"SD");
}

HRESULT CComponent::WakeClient(CNode* node) {
  if (RequireClient(node) == nullptr) return S_FALSE;
  if (!Confirm(kWakeQuestion, node)) return S_FALSE;
  const HRESULT hr = QueueCommand(node, L"WakeOnLAN");
  // A failed queue returns its result before the note, so the delay note is only shown for a wake
  // that was queued.
  if (hr != S_OK) return hr;
  quillane::CDlgInformation note(format(kWakeNote, kProductName), std::wstring(kWakeNoteWarning),
                                 quillane::IDS_CAPTION_INFORMATION, 0);
  note.DoModal();
  return S_OK;
}

HRESULT CComponent::ChangeClientInfo(CNode* node) {
  if (RequireClient(node) == nullptr) return S_FALSE;
  if (!HasRight(node, &CPermissions::CHGCLINFO, kNoClientInfoRight)) return S_FALSE;
  // The dialog edits a copy: the node takes the new values only once the
  // change is queued, so a refused change leaves nothing behind to be
  // stored by a later move of the client.
  CLIENTINFO edited = *node->m_pClientInfo;
  quillane::CDlgClientInfo dialog(edited, m_pComponentData);
  if (dialog.DoModal() != tolmira::ui::IDOK) return S_OK;
  const bool reboot = dialog.RebootImmediately();
  // The check runs on the edited copy after OK. Values are put between quotes with no escaping, so
  // a quote or a line break would split the SC line.
  if (!quillane::SetClientValuesFit(edited)) {
    ShowWarning(kValuesDoNotFit);
    return S_FALSE;
  }
  const HRESULT hr = QueueScript(node, quillane::SetClientLine(edited, reboot));
  // The copy replaces the node's record only when the script was queued; S_FALSE leaves the old
  // values.
  if (hr == S_OK) *node->m_pClientInfo = edited;
  return hr;
}

HRESULT CComponent::ChangeNetworkSettings(CNode* node) {
  if (RequireClient(node) == nullptr) return S_FALSE;
  quillane::CDlgQuickGuiNetSettings dialog(*node->m_pClientInfo);
  // Cancel, or OK with nothing changed, returns S_OK without queuing a script.
  if (dialog.DoModal() != tolmira::ui::IDOK || !dialog.Changed()) return S_OK;
  return QueueScript(node, dialog.Line());
}

// Refresh and save work on the current scope node and ignore `node`; an unknown command id returns
// S_FALSE.
HRESULT CComponent::RunClientCommand(long command, CNode* node) {
  switch (command) {
    case kClientChangeInfo:
      return ChangeClientInfo(node);
    case kClientShutdown:
      return ShutdownClient(node);
    case kClientRemoteShadow:
      return RemoteShadow(node);
    case kClientRefreshInfo:
      return RefreshClientInfo();
    case kClientReboot:
      return RebootClient(node);
    case kClientWake:
      return WakeClient(node);
    case kClientNetworkSettings:
      return ChangeNetworkSettings(node);
    case kClientSaveReport:
      return SaveReport();
    default:
      return S_FALSE;
  }
}
