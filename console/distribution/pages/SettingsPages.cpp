/*
 * Implements the ICA, RDP and network settings pages on one base class. Each page offers the
 * image's settings, each client's own settings, or a package from the page's settings category,
 * with a package list that is enabled only while that last choice is checked. The SettingsKind
 * passed in names the category and, through pointers to sheet members, picks the sheet fields that
 * take the choice and the package, so one OnWizardNext serves all three pages. The subclasses add
 * only Next and Back routing, which depends on whether the image carries RDP or ICA settings.
 */
#include "console/distribution/pages/SettingsPages.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QTreeWidget>

#include "console/controls/MessageBoxes.h"
#include "console/distribution/pages/ListControls.h"
#include "console/distribution/pages/PageSWDistWiz2.h"
#include "console/distribution/SheetSWDistWiz.h"
#include "platform/text/format.h"
#include "platform/ui/control_id.h"

namespace quillane::distribution {
namespace {

constexpr const wchar_t* kSettingsPageText =
    L"This image contains %s, please choose how you would like handle them when distributing this image:";
constexpr const wchar_t* kCategoryChoiceText = L"Distribute settings from the %s &category";
constexpr const wchar_t* kSelectItemText = L"Please select an item from the list before continuing.";

// Each kind binds a category name to two pointers to sheet members; for example, kICA makes
// OnWizardNext write m_ICAChoice and m_pICASettingsNode.
constexpr SettingsKind kICA{kICASettingsCategory, &CSheetSWDistWiz::m_ICAChoice,
                            &CSheetSWDistWiz::m_pICASettingsNode};
constexpr SettingsKind kRDP{kRDPSettingsCategory, &CSheetSWDistWiz::m_RDPChoice,
                            &CSheetSWDistWiz::m_pRDPSettingsNode};
constexpr SettingsKind kNetwork{kNetworkSettingsCategory, &CSheetSWDistWiz::m_networkChoice,
                                &CSheetSWDistWiz::m_pNetworkSettingsNode};

QRadioButton* AddChoice(QWidget* page, QButtonGroup& group, const QString& text, int id, const char* name) {
  auto* button = new QRadioButton(text, page);
  button->setObjectName(name);
  tolmira::ui::SetControlId(button, id);
  group.addButton(button, id);
  return button;
}

}  // namespace

CSettingsPage::CSettingsPage(CSheetSWDistWiz& sheet, int dialogId, const SettingsKind& kind)
    : CDistWizPage(sheet, dialogId), m_kind(kind) {
  // The kind's name fills the %s, giving for example "This image contains ICA Settings, please
  // choose how…".
  AddText(tolmira::text::format(kSettingsPageText, kind.name).c_str(), "text", IDC_PAGE_TEXT);
  m_choices = new QButtonGroup(this);
  QRadioButton* image = AddChoice(this, *m_choices, tr("&Distribute the settings contained in the image"),
                                  kDistributeImageSettings, "distributeImage");
  image->setChecked(true);
  m_layout->addWidget(image);
  m_layout->addWidget(AddChoice(this, *m_choices, tr("&Preserve the settings currently configured on each client"),
                                kPreserveClientSettings, "preserveClient"));
  m_categoryChoice = AddChoice(this, *m_choices,
                               QString::fromStdWString(tolmira::text::format(kCategoryChoiceText, kind.name)),
                               kDistributeCategorySettings, "distributeCategory");
  m_layout->addWidget(m_categoryChoice);
  m_list = MakePackageList(this);
  m_list->setEnabled(false);
  m_layout->addWidget(m_list);
  connect(m_categoryChoice, &QRadioButton::toggled, m_list, &QWidget::setEnabled);
}

void CSettingsPage::HideCategoryChoice() {
  m_categoryChoice->hide();
  m_list->hide();
  // With the category choice and its list hidden, the stretch keeps the two remaining choices
  // packed at the top of the page.
  m_layout->addStretch();
}

void CSettingsPage::OnSetActive() {
  SetButtons(tolmira::ui::PSWIZB_BACK | tolmira::ui::PSWIZB_NEXT);
  // The list is cleared and refilled on every activation. When the sheet finds no category of this
  // name, the list stays empty, so the category choice cannot pass Next, because no item is
  // current.
  m_list->clear();
  if (CNode* category = m_sheet.FindSettingsCategory(m_kind.name)) m_sheet.FillPackageList(category, *m_list);
}

int CSettingsPage::OnWizardNext() {
  const int choice = m_choices->checkedId();
  if (choice == kDistributeCategorySettings) {
    if (m_list->currentItem() == nullptr) {
      MsgBoxText(kSelectItemText, this, kBoxWarning);
      return tolmira::ui::kWizardStay;
    }
    CNode* package = DistributablePackage(m_sheet, *m_list);
    // A null result keeps the page open without storing a package, and the choice is not stored
    // either.
    if (package == nullptr) return tolmira::ui::kWizardStay;
    // This assigns through the member pointer, so the sheet field named by the kind receives the
    // package. The other choices leave that field as it was.
    m_sheet.*m_kind.package = package;
  }
  m_sheet.*m_kind.choice = choice;
  return NextPage();
}

// RDP is tested first because its page follows the ICA page. An image with both kinds of settings
// goes back to 6, one with ICA only goes back to 5, and one with neither goes back to the client
// page 4.
int BackPastSettingsPages(const CSheetSWDistWiz& sheet) {
  if (sheet.m_bImageHasRDPSettings) return IDD_SWDISTWIZ6;
  if (sheet.m_bImageHasICASettings) return IDD_SWDISTWIZ5;
  return IDD_SWDISTWIZ4;
}

CPageSWDistWiz5::CPageSWDistWiz5(CSheetSWDistWiz& sheet) : CSettingsPage(sheet, IDD_SWDISTWIZ5, kICA) {
  setObjectName("pageSWDistWiz5");
}

int CPageSWDistWiz5::NextPage() const {
  // With no RDP settings, the ICA page skips straight to the when page.
  return m_sheet.m_bImageHasRDPSettings ? IDD_SWDISTWIZ6 : IDD_SWDISTWIZ8;
}

CPageSWDistWiz6::CPageSWDistWiz6(CSheetSWDistWiz& sheet) : CSettingsPage(sheet, IDD_SWDISTWIZ6, kRDP) {
  setObjectName("pageSWDistWiz6");
}

int CPageSWDistWiz6::NextPage() const { return IDD_SWDISTWIZ8; }

// Back from the RDP page skips the ICA page when the image has no ICA settings.
int CPageSWDistWiz6::OnWizardBack() { return m_sheet.m_bImageHasICASettings ? IDD_SWDISTWIZ5 : IDD_SWDISTWIZ4; }

CPageSWDistWiz7::CPageSWDistWiz7(CSheetSWDistWiz& sheet) : CSettingsPage(sheet, IDD_SWDISTWIZ7, kNetwork) {
  setObjectName("pageSWDistWiz7");
  HideCategoryChoice();
}

// The network page moves on to the adjacent page instead of a fixed page id.
int CPageSWDistWiz7::NextPage() const { return tolmira::ui::kWizardAdjacentPage; }

int CPageSWDistWiz7::OnWizardBack() { return BackPastSettingsPages(m_sheet); }

}  // namespace quillane::distribution
