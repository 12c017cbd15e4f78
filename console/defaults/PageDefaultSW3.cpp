/*
 * Offers three combo boxes for the client group values that the configuration applies to, plus
 * read-only fields for the image's OS and size. FillGroups takes each level's caption from the
 * group type named by kGroupTypes. It fills each box with the "all" and "unassigned" entries
 * followed by the database's values, and it preselects the edited configuration's stored group.
 * Next writes the three choices into the sheet and routes the wizard: to the small-flash page if
 * such clients exist, else to the overwrite page if matching configurations exist, else to the
 * remote page. It records the Back target for whichever page comes next.
 */
#include "console/defaults/PageDefaultSW3.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "console/controls/MessageBoxes.h"
#include "console/defaults/SheetDefaultSW.h"
#include "platform/text/text.h"

namespace quillane {
namespace {

constexpr const wchar_t* kIntroText =
    L"Choose the client groups that this default client configuration applies to.";
// Level i takes its caption from the group type whose GROUPNM equals element i.
constexpr std::array<const wchar_t*, 3> kGroupTypes = {L"group1", L"group2", L"group3"};

}  // namespace

CPageDefaultSW3::CPageDefaultSW3() : PropertyPage(kDefaultSWCaption, IDD_DEFSW_GROUPS) {
  setObjectName("CPageDefaultSW3");
  auto* intro = new QLabel(QString::fromWCharArray(kIntroText), this);
  intro->setWordWrap(true);
  auto* fields = new QFormLayout;
  for (std::size_t level = 0; level < m_groups.size(); ++level) {
    m_labels[level] = new QLabel(this);
    m_groups[level] = new QComboBox(this);
    m_groups[level]->setObjectName(QString("group%1").arg(level + 1));
    fields->addRow(m_labels[level], m_groups[level]);
  }
  m_os = new QLineEdit(this);
  m_os->setObjectName("os");
  m_os->setReadOnly(true);
  m_size = new QLineEdit(this);
  m_size->setObjectName("imageSize");
  m_size->setReadOnly(true);
  auto* image = new QFormLayout;
  image->addRow("O.S.:", m_os);
  image->addRow("Image Size:", m_size);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addLayout(fields);
  layout->addSpacing(12);
  layout->addLayout(image);
  layout->addStretch();
}

bool CPageDefaultSW3::FillGroups() {
  CSheetDefaultSW* sheet = DefaultSWSheet(*this);
  IDatabaseComponent* database = sheet->Database();
  if (database == nullptr) return false;
  std::list<GROUPTYPEINFO>* types = nullptr;
  if (!database->GetGroupTypeList(sheet->m_pDatabase, &types) || types == nullptr) {
    MsgBoxText(*database->GetLastErrorText(), this, kBoxWarning);
    return false;
  }
  for (const GROUPTYPEINFO& type : *types) {
    for (std::size_t level = 0; level < kGroupTypes.size(); ++level) {
      // A level with no matching type keeps the caption the sheet already had; if several types
      // match, the last one wins.
      if (type.GROUPNM == kGroupTypes[level]) sheet->m_labels[level] = type.GROUPDSC;
    }
  }
  const DEFIMAGEINFO* edited = sheet->EditedConfiguration();
  for (std::size_t level = 0; level < m_groups.size(); ++level) {
    m_labels[level]->setText(QString::fromStdWString(sheet->m_labels[level] + L":"));
    QComboBox& box = *m_groups[level];
    box.clear();
    box.addItem(QString::fromStdWString(sheet->m_strAll));
    box.addItem(QString::fromStdWString(sheet->m_strUnassigned));
    std::list<std::wstring>* values = nullptr;
    // Values are requested by the level's caption. A failure returns false, which leaves the later
    // levels unfilled and makes the next activation try again.
    if (!database->GetGroupValueList(sheet->m_pDatabase, &sheet->m_labels[level], &values) || values == nullptr) {
      MsgBoxText(*database->GetLastErrorText(), this, kBoxWarning);
      return false;
    }
    for (const std::wstring& value : *values) box.addItem(QString::fromStdWString(value));
    if (edited == nullptr) continue;
    // A stored "no group" or "any group" selects its own entry, not merely
    // the first one (every text begins with an empty one).
    const std::wstring shown =
        sheet->ShownGroup(level == 0 ? edited->GROUP1 : level == 1 ? edited->GROUP2 : edited->GROUP3);
    for (int entry = 0; entry < box.count(); ++entry) {
      if (BeginsWithNoCase(box.itemText(entry).toStdWString(), shown)) {
        box.setCurrentIndex(entry);
        break;
      }
    }
  }
  return true;
}

void CPageDefaultSW3::OnSetActive() {
  CSheetDefaultSW* sheet = DefaultSWSheet(*this);
  sheet->SetWizardButtons(tolmira::ui::PSWIZB_BACK | tolmira::ui::PSWIZB_NEXT);
  // The groups are filled until one attempt succeeds. The image info is read again on every
  // activation, because the first page may have chosen another image.
  if (!m_bFilled) m_bFilled = FillGroups();
  sheet->ReadImageInfo();
  m_os->setText(QString::fromStdWString(sheet->m_strImageOS));
  m_size->setText(QString::number(sheet->m_nImageSize));
}

int CPageDefaultSW3::OnWizardNext() {
  CSheetDefaultSW* sheet = DefaultSWSheet(*this);
  for (std::size_t level = 0; level < m_groups.size(); ++level) {
    // The displayed text is stored as it is, so the "all" and "unassigned" entries reach the sheet
    // as their display strings.
    sheet->m_groups[level] = m_groups[level]->currentText().toStdWString();
  }
  bool smallFlash = false;
  // A failed lookup keeps the wizard here; the order of checks means the small-flash page takes
  // precedence over the overwrite page.
  if (!sheet->FindSmallFlashClients(&smallFlash)) return tolmira::ui::kWizardStay;
  if (smallFlash) return IDD_DEFSW_SMALL_FLASH;
  bool matches = false;
  if (!sheet->FindMatchingConfigurations(&matches)) return tolmira::ui::kWizardStay;
  if (matches) {
    // The overwrite page's Back uses this value to return here.
    sheet->m_nOverwriteBackPage = IDD_DEFSW_GROUPS;
    return IDD_DEFSW_OVERWRITE;
  }
  // The remote page's Back uses this value to return here.
  sheet->m_nRemoteBackPage = IDD_DEFSW_GROUPS;
  return IDD_DEFSW_REMOTE;
}

}  // namespace quillane
