/*
 * Builds the page for the report's name and description. Its Next button follows whether the name
 * field holds any text. On Next it checks the name, copies both texts into the sheet, and goes to
 * the range page for a log report or to the group page for a client listing, using the kind that
 * page 1 or the caller set.
 */
#include "console/wizards/reports/PageRepWiz2.h"

#include <QFormLayout>
#include <QLineEdit>

#include "console/controls/MessageBoxes.h"
#include "console/util/text/NameChecks.h"
#include "console/wizards/WizardControls.h"
#include "console/wizards/reports/PageRepWiz3.h"
#include "console/wizards/reports/PageRepWiz5.h"
#include "console/wizards/reports/SheetReportWiz.h"

namespace quillane {

namespace {

constexpr const wchar_t* kInvalidReportNameText =
    L"Report names must contain more than just spaces and cannot use the following characters: ' |";

}  // namespace

CPageRepWiz2::CPageRepWiz2(CSheetReportWiz& sheet) : CReportWizardPage(sheet, IDD_REPORT_WIZARD_2) {
  m_name = Named(new QLineEdit(this), "name");
  m_name->setMaxLength(kReportNameChars);
  m_description = Named(new QLineEdit(this), "description");
  m_description->setMaxLength(kReportDescriptionChars);
  auto* form = new QFormLayout(this);
  form->addRow(Instructions(tr("Enter a name for the report and, if you wish, a description.  The report is kept "
                               "under this name in the Report Manager.")));
  form->addRow(tr("&Name:"), m_name);
  form->addRow(tr("&Description:"), m_description);
  connect(m_name, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
}

void CPageRepWiz2::UpdateButtons() {
  // Back is offered only when page 1 exists; with a preset kind this is the wizard's first page.
  unsigned flags = m_sheet.KindPreset() ? 0 : tolmira::ui::PSWIZB_BACK;
  // Any text enables Next, even spaces alone; such a name is then refused in OnWizardNext, as the
  // tests expect.
  if (!m_name->text().isEmpty()) flags |= tolmira::ui::PSWIZB_NEXT;
  m_sheet.SetWizardButtons(flags);
}

void CPageRepWiz2::OnSetActive() { UpdateButtons(); }

int CPageRepWiz2::OnWizardNext() {
  const std::wstring name = TextOf(*m_name);
  if (!IsValidDbText(name)) {
    MsgBoxText(kInvalidReportNameText, this, kBoxWarning);
    return tolmira::ui::kWizardStay;
  }
  m_sheet.m_reportName = name;
  m_sheet.m_reportDescription = TextOf(*m_description);
  switch (m_sheet.m_nReportKind) {
    case kClientListing:
      return IDD_REPORT_WIZARD_5;
    case kLogReport:
      return IDD_REPORT_WIZARD_3;
    // Any kind other than the two this wizard makes keeps the wizard on this page.
    default:
      return tolmira::ui::kWizardStay;
  }
}

}  // namespace quillane
