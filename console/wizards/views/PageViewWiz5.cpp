#include "console/wizards/views/PageViewWiz5.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "console/wizards/WizardControls.h"
#include "console/wizards/views/SheetViewWiz.h"
#include "platform/ui/message_box.h"

namespace quillane {

namespace {

constexpr const wchar_t* kOrderText =
    L"Select the group ordering for the new view.  This is the order the clients will be grouped in under the "
    L"Client Manager.";
constexpr const wchar_t* kSameGroupsText =
    L"One or more of the groups you have chosen match.  Please select unique group combinations.";
constexpr const wchar_t* kUnusedParentText =
    L"One or more of the levels has a parent level which is not used.  Please make sure any unused levels do not "
    L"have sub-levels which are in use.";
constexpr const wchar_t* kInvalidEntryCaption = L"Invalid Entry";

constexpr struct {
  int id;
  const char* name;
  const char* label;
} kLevelLists[] = {{IDC_LEVEL_1, "level1", "Level 1:"}, {IDC_LEVEL_2, "level2", "Level 2:"},
                   {IDC_LEVEL_3, "level3", "Level 3:"}};

// The refusal of a set of levels, none when they make a view.
const wchar_t* LevelsRefusal(const std::array<std::wstring, 3>& labels) {
  for (std::size_t level = 0; level < labels.size(); ++level) {
    if (labels[level].empty()) continue;
    for (std::size_t other = level + 1; other < labels.size(); ++other) {
      if (labels[other] == labels[level]) return kSameGroupsText;
    }
    if (level > 0 && labels[level - 1].empty()) return kUnusedParentText;
  }
  return nullptr;
}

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
  if (!m_sheet.LoadGroupTypes()) {
    ShowLastError(m_sheet.Database(), this);
  }
  for (QComboBox* list : m_levels) {
    list->addItem(ToQString(kDoNotUseLevel));
    for (const GROUPTYPEINFO& type : m_sheet.GroupTypes()) list->addItem(ToQString(type.GROUPDSC));
    list->setCurrentIndex(0);
  }
}

bool CPageViewWiz5::OnWizardFinish() {
  std::array<std::wstring, 3> labels;
  for (std::size_t level = 0; level < labels.size(); ++level) {
    const std::wstring text = TextOf(*m_levels[level]);
    if (text != kDoNotUseLevel) labels[level] = text;
  }
  if (const wchar_t* refusal = LevelsRefusal(labels)) {
    tolmira::ui::MessageBox(this, refusal, kInvalidEntryCaption, tolmira::ui::MB_ICONINFORMATION);
    return false;
  }
  m_sheet.m_view.GROUPDSC = labels;
  m_sheet.m_view.LEVELS = 0;
  for (const std::wstring& label : labels) m_sheet.m_view.LEVELS += label.empty() ? 0 : 1;
  return m_sheet.CreateView();
}

}  // namespace quillane
