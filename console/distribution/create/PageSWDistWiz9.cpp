// The summary page: its texts, the time-out note, Finish and Cancel.
#include "console/distribution/create/PageSWDistWiz9.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QProgressBar>

#include "console/controls/ConsoleStrings.h"
#include "console/controls/MessageBoxes.h"
#include "console/distribution/SheetSWDistWiz.h"
#include "console/scope/ComponentData.h"
#include "console/tree/NodeTypes.h"
#include "console/util/system/RegistrySettings.h"
#include "platform/text/format.h"
#include "platform/ui/control_id.h"

namespace quillane::distribution {
namespace {

constexpr const wchar_t* kSummaryText =
    L"Tolmira is ready to create each update in the database.  When you are ready please hit the Create button to "
    L"begin.  Once the update has been created hit the Finish button to exit this wizard.";
// The %s takes the product name and the %i the effective time-out in seconds; OnSetActive shows
// the note only when some choice preserves client settings.
constexpr const wchar_t* kTimeoutNote =
    L"Note: the %s Service must be running to retrieve client settings.  Otherwise this wizard will time out in %i "
    L"seconds.";
constexpr const wchar_t* kCanceledText = L"Operation Canceled";

}  // namespace

// Builds the summary text, a group holding the status line and a progress bar ranged 0 to 100, and
// a note that starts hidden and gets its text on each activation.
CPageSWDistWiz9::CPageSWDistWiz9(CSheetSWDistWiz& sheet) : CDistWizPage(sheet, IDD_SWDISTWIZ9) {
  setObjectName("pageSWDistWiz9");
  AddText(kSummaryText, "text", IDC_PAGE_TEXT);
  auto* box = new QGroupBox(tr("Update Creation Progress"), this);
  box->setObjectName("progressBox");
  auto* grid = new QGridLayout(box);
  grid->addWidget(new QLabel(tr("Status:"), box), 0, 0);
  m_statusText = new QLabel(box);
  m_statusText->setObjectName("status");
  tolmira::ui::SetControlId(m_statusText, IDC_STATUS_TEXT);
  grid->addWidget(m_statusText, 0, 1);
  m_progress = new QProgressBar(box);
  m_progress->setObjectName("progress");
  tolmira::ui::SetControlId(m_progress, IDC_PROGRESS);
  m_progress->setRange(0, 100);
  m_progress->setValue(0);
  grid->addWidget(m_progress, 1, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  m_layout->addWidget(box);
  m_note = AddText(L"", "note", IDC_NOTE);
  PaintAsNote(*m_note);
  m_note->hide();
  m_layout->addStretch();
}

// Copies the sheet's choices, master path and connection on every activation, because Create and
// the settings-package code read only these copies. Once Create has run, the buttons stay as
// Create left them, with only Finish enabled.
void CPageSWDistWiz9::OnSetActive() {
  m_ICAChoice = m_sheet.m_ICAChoice;
  m_RDPChoice = m_sheet.m_RDPChoice;
  m_networkChoice = m_sheet.m_networkChoice;
  m_masterPath = m_sheet.GetMasterPath();
  m_hDatabase = m_sheet.m_hDatabase;
  std::wstring note;
  if (AnyChoiceIs(kPreserveClientSettings)) {
    DWORD timeout = 0;
    // The stored flag and the value both go to EffectiveSWPkgTimeout, so a missing registry value
    // still yields a time-out for the note.
    const bool stored = RegQueryDword(tolmira::registry::HKEY_LOCAL_MACHINE, kProductKey, kSWPkgTimeout, timeout);
    note = tolmira::text::format(kTimeoutNote, LoadConsoleString(IDS_PRODUCT_NAME),
                                 static_cast<int>(EffectiveSWPkgTimeout(stored, timeout)));
  }
  m_note->setText(QString::fromStdWString(note));
  // An empty note hides the label, which is the case when no choice preserves client settings.
  m_note->setVisible(!note.empty());
  if (m_bCreated) return;
  SetButtons(tolmira::ui::PSWIZB_BACK | tolmira::ui::PSWIZB_NEXT);
  SetNextText(L"Create");
}

// The first press runs Create; every press returns kWizardStay, so the page never moves on. The
// flag is set before Create, so a Next that arrives while Create pumps events starts no second
// run.
int CPageSWDistWiz9::OnWizardNext() {
  if (!m_bCreated) {
    m_bCreated = true;
    Create();
  }
  return tolmira::ui::kWizardStay;
}

// Selects the Update Manager found under the current node if it is not already current, then
// refreshes its result pane. With no current node or no such node, the result is whether the scope
// has an Update Manager folder.
bool CPageSWDistWiz9::OnWizardFinish() {
  CComponentData& scope = *m_sheet.m_pComponentData;
  CNode* current = scope.GetCurrentNode();
  if (CNode* updates = current != nullptr ? current->FindNode(NODETYPE_UPDATE_MANAGER, 0) : nullptr) {
    if (updates != current) scope.SelectScopeNode(updates);
    scope.UpdateResultPane(updates);
    return true;
  }
  return scope.GetFolderNode(NODETYPE_UPDATE_MANAGER) != nullptr;
}

// WaitForSettingsFiles checks this flag between pumped events and ends its wait with
// kStatusCancelled.
void CPageSWDistWiz9::OnCancel() {
  SetStatusLine(kCanceledText);
  m_bKeepWaiting = false;
}

bool CPageSWDistWiz9::AnyChoiceIs(int choice) const {
  return m_ICAChoice == choice || m_RDPChoice == choice || m_networkChoice == choice;
}

void CPageSWDistWiz9::SetStatusLine(const std::wstring& text) { m_statusText->setText(QString::fromStdWString(text)); }

// The bar is capped at 100: a value of 98 advanced by 5 shows 100.
void CPageSWDistWiz9::Advance(int step) { m_progress->setValue(std::min(100, m_progress->value() + step)); }

// Shows nothing when there is no database component.
void CPageSWDistWiz9::ShowLastError() {
  if (IDatabaseComponent* database = Database()) MsgBoxText(*database->GetLastErrorText(), this, kBoxWarning);
}

IDatabaseComponent* CPageSWDistWiz9::Database() const { return m_sheet.Database(); }

}  // namespace quillane::distribution
