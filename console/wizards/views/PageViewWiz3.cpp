/*
 * Third page, reached from page 1 when the user has the ADMIN right: one check box decides whether
 * the new view is public. Its enabled state follows rights read again on every activation, and
 * Next copies the choice into the sheet's view record before moving to the adjacent page, the
 * naming page.
 */
#include "console/wizards/views/PageViewWiz3.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

#include "console/wizards/WizardControls.h"
#include "console/wizards/views/PageViewWiz1.h"
#include "console/wizards/views/SheetViewWiz.h"

namespace quillane {

namespace {

constexpr const wchar_t* kTypesText = L"Two types of views can be created:";
constexpr const wchar_t* kPrivateText =
    L"1. A Private View:   Only you will be able to use the view.  Private views can be made public by "
    L"administrators.";
constexpr const wchar_t* kPublicText = L"2. A Public View:  The view can be seen and used by everyone.";
constexpr const wchar_t* kNoteText =
    L"Note: only administrators can create public views.  If the \"Public View\" check box below is disabled it is "
    L"because you do not have administrator privileges.";
constexpr const wchar_t* kCheckText =
    L"Check the box below to make this a public view that is available to everyone.";

}  // namespace

CPageViewWiz3::CPageViewWiz3(CSheetViewWiz& sheet) : CViewWizardPage(sheet, IDD_VIEW_WIZARD_3) {
  // Each paragraph becomes its own wrapped label, stacked in this order above the check box.
  for (const wchar_t* text : {kTypesText, kPrivateText, kPublicText, kNoteText, kCheckText}) {
    Body()->addWidget(WrappedText(this, text));
  }
  auto* group = new QGroupBox(tr("Set View Type"), this);
  m_public = Named(new QCheckBox(tr("&Public View"), group), "publicView", IDC_PUBLIC_VIEW);
  (new QVBoxLayout(group))->addWidget(m_public);
  Body()->addWidget(group);
  Body()->addStretch();
}

void CPageViewWiz3::OnSetActive() {
  const CPermissions rights = ReadRights(m_sheet.Database(), m_sheet.GetDatabaseHandle());
  // ADMIN is compared with FALSE to yield a bool; a disabled box keeps its checked state, which
  // Next still copies.
  m_public->setEnabled(rights.ADMIN != FALSE);
  SetButtons(tolmira::ui::PSWIZB_BACK | tolmira::ui::PSWIZB_NEXT);
}

int CPageViewWiz3::OnWizardBack() { return IDD_VIEW_WIZARD_1; }

int CPageViewWiz3::OnWizardNext() {
  // PUBLIC is written only here, so a user routed straight to naming keeps whatever PUBLIC value
  // m_view already held.
  m_sheet.m_view.PUBLIC = m_public->isChecked() ? TRUE : FALSE;
  // kWizardAdjacentPage moves to the page the sheet added next, which is the naming page.
  return tolmira::ui::kWizardAdjacentPage;
}

}  // namespace quillane
