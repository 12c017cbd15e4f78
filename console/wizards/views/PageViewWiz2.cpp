/*
 * Second page: lists the views the sheet read before the wizard opened, sorted case-insensitively,
 * and on Finish makes the chosen one current through the sheet. Back returns to page 1, the page
 * that routes here.
 */
#include "console/wizards/views/PageViewWiz2.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QStringList>
#include <QVBoxLayout>

#include "console/controls/MessageBoxes.h"
#include "console/wizards/WizardControls.h"
#include "console/wizards/views/PageViewWiz1.h"
#include "console/wizards/views/SheetViewWiz.h"

namespace quillane {

namespace {

constexpr const wchar_t* kListText =
    L"The list box below shows your private views and all of the available public views.  Please select the view "
    L"you wish to use from the drop down combo box.";
constexpr const wchar_t* kSelectViewText = L"Please select a view.";

}  // namespace

CPageViewWiz2::CPageViewWiz2(CSheetViewWiz& sheet) : CViewWizardPage(sheet, IDD_VIEW_WIZARD_2) {
  Body()->addWidget(WrappedText(this, kListText));
  auto* group = new QGroupBox(tr("Select the view to use in the Client Manager"), this);
  m_views = Named(new QComboBox(group), "view", IDC_VIEW_LIST);
  auto* form = new QFormLayout(group);
  form->addRow(tr("&View:"), m_views);
  Body()->addWidget(group);
  Body()->addStretch();
}

void CPageViewWiz2::OnSetActive() {
  SetButtons(tolmira::ui::PSWIZB_BACK | tolmira::ui::PSWIZB_FINISH);
  QStringList names;
  for (const tag_VIEWINFO& view : m_sheet.Views()) names.push_back(ToQString(view.VIEWNAME));
  // Names are sorted in this local copy, so the order of the sheet's Views() is left as read.
  names.sort(Qt::CaseInsensitive);
  // The list is rebuilt on every activation, so clearing first avoids duplicate entries after Back
  // and Next again.
  m_views->clear();
  m_views->addItems(names);
  // Index -1 leaves the combo blank when there are no views, and Finish then reports that nothing
  // was selected.
  m_views->setCurrentIndex(names.isEmpty() ? -1 : 0);
}

int CPageViewWiz2::OnWizardBack() { return IDD_VIEW_WIZARD_1; }

bool CPageViewWiz2::OnWizardFinish() {
  const std::wstring name = TextOf(*m_views);
  if (name.empty()) {
    MsgBoxText(kSelectViewText, this, kBoxWarning);
  } else {
    m_sheet.SetCurrentView(name);
  }
  // True is returned in both branches, so the result of SetCurrentView does not decide whether
  // Finish completes.
  return true;
}

}  // namespace quillane
