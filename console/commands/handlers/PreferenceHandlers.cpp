// The Preferences folder's items: a number or Enable / Disable in the Edit
// Preference dialog, the logging options and the SNMP settings in their
// own dialogs. None of them asks for a right: the folder itself is shown to
// administrators only.
#include "console/controls/ConsoleStrings.h"
#include "console/controls/DlgInformation.h"
#include "console/dialogs/preferences/DlgEditPrefs.h"
#include "console/dialogs/preferences/DlgEditSNMP.h"
#include "console/dialogs/preferences/DlgLogging.h"
#include "console/scope/ComponentData.h"
#include "console/scope/populate/PreferenceItems.h"
#include "console/util/system/RegistrySettings.h"
#include "platform/text/format.h"

namespace {

constexpr const wchar_t* kRestartServiceText =
    L"Note: you must restart the %s Service before these changes will take effect.";
constexpr UINT kRestartServiceBitmap = 253;

}  // namespace

void CComponentData::OnPreferenceProperties(CNode* node, std::int32_t kind) {
  quillane::CDlgEditPrefs dialog(node, this);
  if (dialog.DoModal() != IDOK) return;
  // The number of update threads is only read when the service starts.
  if (kind == kPreferenceSimultaneousUpdates) {
    quillane::CDlgInformation note(
        tolmira::text::format(kRestartServiceText, quillane::LoadConsoleString(quillane::IDS_PRODUCT_NAME)),
        std::wstring(quillane::kWarnSimultaneousUpdates), quillane::IDS_CAPTION_INFORMATION, kRestartServiceBitmap);
    note.DoModal();
  }
  RefreshCurrentNode();
}

void CComponentData::OnLoggingOptions(CNode* node) {
  if (node == nullptr) return ShowNullPointer();
  quillane::CDlgLogging dialog(node->m_pDatabaseHandle, this);
  dialog.DoModal();
}

void CComponentData::OnSNMPSettings() {
  quillane::CDlgEditSNMP dialog(this);
  dialog.DoModal();
}
