/*
 * First page of the view wizard: it shows the explanatory text and two radio buttons, then routes
 * Next either to the view-selection page or, for a new view, to the view-type or naming page
 * according to rights read from the database. OnSetActive runs on each activation, so the Set
 * option follows the sheet's views flag, which the sheet computes before the wizard opens. Pages
 * are chosen by returning their dialog ids, and kWizardStay keeps this page showing.
 */
#include "console/wizards/views/PageViewWiz1.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "console/scope/rights/PermissionRefusal.h"
#include "console/wizards/WizardControls.h"
#include "console/wizards/views/PageViewWiz3.h"
#include "console/wizards/views/PageViewWiz4.h"
#include "console/wizards/views/PageViewWiz2.h"
#include "console/wizards/views/SheetViewWiz.h"

namespace quillane {

namespace {

constexpr const wchar_t* kViewsText =
    L"Views provide multiple methods of organizing thin-client groups in the Client Manager.  Please see the help "
    L"topic \"Understanding Views\" for a detailed explanation.";
constexpr const wchar_t* kWizardText =
    L"This Wizard allows you to select either a private view that you have created or a public view that is "
    L"available to everyone.  You may also create a new view if you have permission to do so.";
constexpr const wchar_t* kNoteText =
    L"Note: If the \"Set the Current View\" check box is disabled then there are no public or private views to "
    L"select from and you will need to \"Create a New View.\"";
constexpr const wchar_t* kNoViewRightText =
    L"You do not have permission to modify views.  Please contact your administrator to obtain permission.";

}  // namespace

CPageViewWiz1::CPageViewWiz1(CSheetViewWiz& sheet) : CViewWizardPage(sheet, IDD_VIEW_WIZARD_1) {
  Body()->addWidget(WrappedText(this, kViewsText));
  Body()->addWidget(WrappedText(this, kWizardText));
  auto* options = new QGroupBox(tr("Wizard Options"), this);
  m_setCurrent = Named(new QRadioButton(tr("&Set the Current View"), options), "setCurrentView",
                       IDC_SET_CURRENT_VIEW);
  m_createNew = Named(new QRadioButton(tr("&Create a New View"), options), "createNewView", IDC_CREATE_NEW_VIEW);
  // Create starts checked because Set may be disabled on activation when the sheet has no views.
  m_createNew->setChecked(true);
  auto* choices = new QVBoxLayout(options);
  choices->addWidget(m_setCurrent);
  choices->addWidget(m_createNew);
  Body()->addWidget(options);
  Body()->addWidget(WrappedText(this, kNoteText));
  Body()->addStretch();
}

void CPageViewWiz1::OnSetActive() {
  SetButtons(tolmira::ui::PSWIZB_NEXT);
  // Without views, Set is disabled and Create is forced on, so a Set choice left from an earlier
  // visit cannot lead to an empty selection page.
  m_setCurrent->setEnabled(m_sheet.HasViewsFlag());
  if (!m_sheet.HasViewsFlag()) m_createNew->setChecked(true);
}

int CPageViewWiz1::OnWizardNext() {
  if (m_setCurrent->isChecked()) return IDD_VIEW_WIZARD_2;
  // Rights are read again at each Next, using the current node's database handle.
  const CPermissions rights = ReadRights(m_sheet.Database(), m_sheet.GetDatabaseHandle());
  // ADMIN is tested first: an administrator goes to the public/private page, which leads on to
  // naming, while a user with only CRTCLVWS goes straight to the naming page and never sees the
  // public choice.
  if (rights.ADMIN) return IDD_VIEW_WIZARD_3;
  if (rights.CRTCLVWS) return IDD_VIEW_WIZARD_4;
  // With neither right the refusal is shown and the wizard stays on this page.
  ShowPermissionRefusal(NoPermissionsCaption(), kNoViewRightText, kNoPermissionsBitmap);
  return tolmira::ui::kWizardStay;
}

}  // namespace quillane
