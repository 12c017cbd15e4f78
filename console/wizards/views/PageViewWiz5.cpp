/*
 * Fifth page: three combo boxes choose the group type for each grouping level. Each activation
 * reloads the group types through the sheet and fills every box with the same entries built by
 * LevelListEntries, preselecting kDoNotUse. Finish turns each choice into a label (empty for
 * kDoNotUse), lets LevelsRefusal reject the combination, then writes the labels and level count
 * into the sheet's view record and asks the sheet to create the view.
 */
#include "console/wizards/views/PageViewWiz5.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "console/dialogs/views/ViewLevels.h"
#include "console/wizards/WizardControls.h"
#include "console/wizards/views/SheetViewWiz.h"
#include "platform/ui/message_box.h"

namespace quillane {

namespace {

constexpr const wchar_t* kOrderText =
    L"Select the group ordering for the new view.  This is the order the clients will be grouped in under the "
    L"Client Manager.";
constexpr const wchar_t* kInvalidEntryCaption = L"Invalid Entry";

// Rows pair with m_levels by index, so the table must have at least as many rows as m_levels has
// boxes.
constexpr struct {
  int id;
  const char* name;
  const char* label;
} kLevelLists[] = {{IDC_LEVEL_1, "level1", "Level 1:"}, {IDC_LEVEL_2, "level2", "Level 2:"},
                   {IDC_LEVEL_3, "level3", "Level 3:"}};

}  // namespace

CPageViewWiz5::CPageViewWiz5(CSheetViewWiz& sheet) : CViewWizardPage(sheet, IDD_VIEW_WIZARD_5) {
  Body()->addWidget(WrappedText(this, kOrderText));
  Body()->addWidget(new QLabel(tr("Client Manager"), this));
  auto* group = new QGroupBox(tr("View Levels"), this);
  auto* form = new QFormLayout(group);
  for (std::size_t level = 0; level < m_levels.size(); ++level) {
    m_levels[level] = Named(new QComboBox(group), kLevelLists[level].name, kLevelLists[level].id);
    form->addRow(tr(kLevelLists[level].label), m_levels[level]);
  }
  Body()->addWidget(group);
  Body()->addStretch();
}

void CPageViewWiz5::OnSetActive() {
  SetButtons(tolmira::ui::PSWIZB_BACK | tolmira::ui::PSWIZB_FINISH);
  for (QComboBox* list : m_levels) list->clear();
  // A failed load shows the database error and carries on, so the boxes get entries built from an
  // empty type list.
  if (!m_sheet.LoadGroupTypes()) {
    ShowLastError(m_sheet.Database(), this);
  }
  QStringList names;
  for (const GROUPTYPEINFO& type : m_sheet.GroupTypes()) names.append(ToQString(type.GROUPDSC));
  const QStringList entries = LevelListEntries(names);
  for (QComboBox* list : m_levels) {
    list->addItems(entries);
    // findText gives -1 when kDoNotUse is not among the entries, which leaves the box blank.
    list->setCurrentIndex(list->findText(ToQString(kDoNotUse)));
  }
}

bool CPageViewWiz5::OnWizardFinish() {
  std::array<std::wstring, 3> labels;
  for (std::size_t level = 0; level < labels.size(); ++level) {
    const std::wstring text = TextOf(*m_levels[level]);
    // kDoNotUse leaves its slot empty: choices Building, kDoNotUse and OS give labels {Building,
    // "", OS}.
    if (text != kDoNotUse) labels[level] = text;
  }
  // A non-null text means the combination is rejected; returning false keeps the wizard on this
  // page.
  if (const wchar_t* refusal = LevelsRefusal(labels)) {
    tolmira::ui::MessageBox(this, refusal, kInvalidEntryCaption, tolmira::ui::MB_ICONINFORMATION);
    return false;
  }
  m_sheet.m_view.GROUPDSC = labels;
  m_sheet.m_view.LEVELS = 0;
  // LEVELS counts the non-empty labels wherever they sit, so the example above gives 2.
  for (const std::wstring& label : labels) m_sheet.m_view.LEVELS += label.empty() ? 0 : 1;
  // Finish completes only if the sheet stored the view and then made it current.
  return m_sheet.CreateView();
}

}  // namespace quillane
