// The image registry page: its controls, the choice and the exclusions
// preset from the configuration line, Back and Cancel.
#include "console/distribution/pages/PageSWDistWiz3A.h"

#include <QRadioButton>
#include <QTimer>

#include "console/controls/ConsoleStrings.h"
#include "console/controls/MessageBoxes.h"
#include "console/controls/TreeCtrlX.h"
#include "console/distribution/ImageRegistry.h"
#include "console/distribution/SheetSWDistWiz.h"
#include "console/util/system/RegistrySettings.h"
#include "platform/text/format.h"
#include "platform/ui/control_id.h"

namespace quillane::distribution {
namespace {

constexpr const wchar_t* kChoiceText =
    L"When distributing this image you may either replace the registry on each client or append the image's "
    L"registry to each client's registry:";
constexpr const wchar_t* kExclusionText =
    L"You may also exclude certain registry entries from being changed by selecting them from the tree control "
    L"below:";
constexpr const wchar_t* kNoTemplateText =
    L"%s could not open the file: %s.  It is required to configure this image.";

// Creates a radio button owned by the page, gives it an object name and a control id, and appends
// it to the layout, so the buttons appear in the order of the calls.
QRadioButton* AddRadioButton(QWidget* page, QLayout& layout, const char* text, const char* objectName, int id) {
  auto* button = new QRadioButton(QObject::tr(text), page);
  button->setObjectName(objectName);
  tolmira::ui::SetControlId(button, id);
  layout.addWidget(button);
  return button;
}

}  // namespace

// Only builds the controls, in layout order: choice text, Replace, Append, exclusion text, tree.
// Nothing is checked or filled here; SetUp does that when the page becomes active.
CPageSWDistWiz3A::CPageSWDistWiz3A(CSheetSWDistWiz& sheet) : CDistWizPage(sheet, IDD_SWDISTWIZ3A) {
  setObjectName("pageSWDistWiz3A");
  AddText(kChoiceText, "text", IDC_PAGE_TEXT);
  m_replace = AddRadioButton(this, *m_layout, "&Replace", "replace", IDC_REPLACE);
  m_append = AddRadioButton(this, *m_layout, "&Append", "append", IDC_APPEND);
  AddText(kExclusionText, "exclusionText");
  m_tree = new CTreeCtrlX(this);
  m_tree->setObjectName("tree");
  tolmira::ui::SetControlId(m_tree, IDC_EXCLUSION_TREE);
  // The exclusions are one level: no room kept for branches.
  m_tree->setRootIsDecorated(false);
  m_layout->addWidget(m_tree);
}

void CPageSWDistWiz3A::OnSetActive() {
  // In drop mode the page is the first one.
  m_buttons = m_sheet.m_nStartMode == kDropMode ? tolmira::ui::PSWIZB_NEXT
                                                : tolmira::ui::PSWIZB_BACK | tolmira::ui::PSWIZB_NEXT;
  // m_buttons keeps these flags so that OnWizardNext can restore them after a failed copy.
  SetButtons(m_buttons);
  // Setup is skipped only when an earlier setup succeeded for the same configuration line, so the
  // administrator's choice and ticks survive leaving and coming back. A failed setup or a changed
  // line sets the page up again on each activation.
  if (m_bSetUp && m_setUpLine == m_sheet.m_configLine) return;
  m_setUpLine = m_sheet.m_configLine;
  m_bSetUp = SetUp();
}

bool CPageSWDistWiz3A::SetUp() {
  const std::wstring& line = m_sheet.m_configLine;
  (ConfigLineAppends(line) ? m_append : m_replace)->setChecked(true);
  // The tree is emptied before any early return, so a failed setup shows no exclusions left over
  // from an earlier line.
  m_tree->clear();
  std::wstring baseDir;
  if (!RegQueryString(tolmira::registry::HKEY_LOCAL_MACHINE, kProductKey, kBaseDir, baseDir)) {
    Warn(kRegistryReadText);
    return false;
  }
  // Base directory read from the product's registry key, joined with kExclusionTemplate.
  // PrepareRegistryFiles builds the same path again for the filter.
  const std::wstring exclusionTemplate = baseDir + std::wstring(kExclusionTemplate);
  const auto lines = ReadTemplateLines(exclusionTemplate);
  if (!lines) {
    Warn(tolmira::text::format(kNoTemplateText, LoadConsoleString(IDS_PRODUCT_NAME), exclusionTemplate));
    // The wizard ends once its loop runs: the page may be the first one,
    // activated before the wizard shows.
    QTimer::singleShot(0, &m_sheet, [sheet = &m_sheet] { sheet->reject(); });
    return false;
  }
  // One tree item per available exclusion name. It starts ticked only when the configuration line
  // already names that exclusion.
  for (const std::wstring& name : AvailableExclusions(*lines)) {
    auto* item = new QTreeWidgetItem(m_tree, {QString::fromStdWString(name)});
    CTreeCtrlX::SetState(item, ConfigLineNamesExclusion(line, name) ? CTreeCtrlX::kChecked : CTreeCtrlX::kUnchecked);
  }
  return true;
}

// Deletes the sheet's image copy before moving to the adjacent page, so the next Next on this page
// starts from a fresh copy.
int CPageSWDistWiz3A::OnWizardBack() {
  m_sheet.DeleteImageCopy();
  return tolmira::ui::kWizardAdjacentPage;
}

void CPageSWDistWiz3A::OnCancel() {
  m_sheet.m_bCancelCopy = true;
  m_sheet.DeleteImageCopy();
}

// Warning box parented on this page, used for every failure the page reports.
void CPageSWDistWiz3A::Warn(const std::wstring& text) { MsgBoxText(text, this, kBoxWarning); }

}  // namespace quillane::distribution
