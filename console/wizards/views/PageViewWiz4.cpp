/*
 * Fourth page: the new view's name. The field starts with the name the sheet was constructed with
 * and accepts at most kViewNameChars characters. Next rejects an empty name; when the name matches
 * a view in the sheet's list it asks whether to change that view, and a Yes records the name in
 * m_viewToReplace, which CreateView passes to the database together with the record.
 */
#include "console/wizards/views/PageViewWiz4.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "console/app/SnapinIds.h"
#include "console/wizards/WizardControls.h"
#include "console/wizards/views/SheetViewWiz.h"
#include "platform/text/format.h"
#include "platform/ui/message_box.h"

namespace quillane {

namespace {

constexpr const wchar_t* kAssignText = L"Assign a name to the new view.";
constexpr const wchar_t* kHintText =
    L"Hint: Assign a descriptive name to help you remember the view hierarchy.  For example: \"Bldg > Dept > OS\" "
    L"easily identifies that clients are grouped first by Building then by Department then by Operating System.";
constexpr const wchar_t* kEmptyNameText = L"Please enter a value for each edit box.";
constexpr const wchar_t* kInvalidEntryCaption = L"Invalid Entry";
constexpr const wchar_t* kChangeViewText = L"Are you sure you want to change view \"%s\"?";

}  // namespace

CPageViewWiz4::CPageViewWiz4(CSheetViewWiz& sheet) : CViewWizardPage(sheet, IDD_VIEW_WIZARD_4) {
  Body()->addWidget(WrappedText(this, kAssignText));
  auto* group = new QGroupBox(tr("Assign a View Name"), this);
  m_name = Named(new QLineEdit(group), "name", IDC_VIEW_NAME);
  m_name->setMaxLength(kViewNameChars);
  // Read once at construction; the sheet sets m_view.VIEWNAME before it creates the pages.
  m_name->setText(ToQString(m_sheet.m_view.VIEWNAME));
  (new QFormLayout(group))->addRow(tr("N&ame:"), m_name);
  Body()->addWidget(group);
  Body()->addWidget(WrappedText(this, kHintText));
  Body()->addStretch();
}

void CPageViewWiz4::OnSetActive() { SetButtons(tolmira::ui::PSWIZB_BACK | tolmira::ui::PSWIZB_NEXT); }

bool CPageViewWiz4::IsListedView(const std::wstring& name) const {
  const std::vector<tag_VIEWINFO>& views = m_sheet.Views();
  // With no views the list is empty as well, so the flag test only shortens the check. Matching is
  // exact and case-sensitive: "bldg" does not match a view named "Bldg".
  return m_sheet.HasViewsFlag() &&
         std::any_of(views.begin(), views.end(), [&name](const tag_VIEWINFO& view) { return view.VIEWNAME == name; });
}

int CPageViewWiz4::OnWizardNext() {
  const std::wstring name = TextOf(*m_name);
  if (name.empty()) {
    tolmira::ui::MessageBox(this, kEmptyNameText, kInvalidEntryCaption, tolmira::ui::MB_ICONINFORMATION);
    m_name->setFocus();
    // kWizardStay keeps the user on this page, with focus back in the empty field.
    return tolmira::ui::kWizardStay;
  }
  // A name entered earlier and changed since replaces nothing.
  m_sheet.m_viewToReplace.clear();
  // Only a listed name asks for confirmation; No keeps the page and selects the text so it can be
  // retyped.
  if (IsListedView(name)) {
    const int answer = tolmira::ui::MessageBox(this, tolmira::text::format(kChangeViewText, name), kProductName,
                                               tolmira::ui::MB_YESNO | tolmira::ui::MB_ICONQUESTION);
    if (answer != tolmira::ui::IDYES) {
      m_name->setFocus();
      m_name->selectAll();
      return tolmira::ui::kWizardStay;
    }
    // Set only after Yes, so m_viewToReplace stays empty for a name that matches no listed view.
    m_sheet.m_viewToReplace = name;
  }
  // The name reaches the record only after it has passed both checks.
  m_sheet.m_view.VIEWNAME = name;
  return tolmira::ui::kWizardAdjacentPage;
}

}  // namespace quillane
