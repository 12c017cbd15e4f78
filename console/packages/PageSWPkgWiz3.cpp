/*
 * Builds the name page, which shows the package name taken from the file as read-only text, a
 * description and an Active box. The first time the page is shown, the box is checked and enabled
 * only for an administrator. Every time the page is shown, the name and description are refilled
 * from the sheet. Next works out the repository paths and asks the database whether the package
 * exists. When it does, or its files do, the user is asked before the sheet's replace flag is set.
 * Only after that does Next store the page's values and move to the Create page.
 */
#include "console/packages/PageSWPkgWiz3.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "console/app/SnapinIds.h"
#include "console/controls/MessageBoxes.h"
#include "console/packages/PackageControls.h"
#include "console/packages/PackageFileCheck.h"
#include "console/packages/PackageRights.h"
#include "console/packages/SheetSWPkgWiz.h"
#include "console/util/files/FolderTree.h"
#include "platform/text/format.h"
#include "platform/ui/control_id.h"
#include "platform/ui/message_box.h"

namespace quillane {
namespace {

constexpr const wchar_t* kNameText =
    L"Please enter a name and description for your software package.  This may be whatever you wish.  If you have "
    L"administrator privileges you may also inactivate the package by unchecking the \"Active\" checkbox.";
constexpr const wchar_t* kExistsInDatabaseText =
    L"The software package %s already exists.  Would you like to replace it?";
constexpr const wchar_t* kExistsOnDiskText = L"The Software Package \"%s\" already exists.  Do you want to replace it?";
constexpr int kNameChars = 123;
constexpr int kDescriptionChars = 254;
// AgreesToReplace answers with one of three values; any answer but kYes keeps the page.
constexpr int kNo = 0;
constexpr int kYes = 1;
constexpr int kUnknown = -1;

bool AskYesNo(QWidget* owner, const std::wstring& text) {
  using namespace tolmira::ui;
  const UINT type = MB_YESNO | MB_ICONQUESTION;
  return MessageBox(owner, text, MessageBoxCaption(kProductName, type), type) == IDYES;
}

}  // namespace

CPageSWPkgWiz3::CPageSWPkgWiz3(CSheetSWPkgWiz& sheet) : PropertyPage(L"", IDD_SWPKGWIZ_NAME), sheet_(sheet) {
  setObjectName("swPkgWiz3");
  QLabel* text = MakeText(this, kNameText);

  auto* group = new QGroupBox(tr("Software Package Information"), this);
  group->setObjectName("information");
  auto* form = new QFormLayout(group);
  name_ = AddLineEdit(group, form, tr("N&ame:"), "name", IDC_SWPKG_NAME, kNameChars);
  description_ = AddLineEdit(group, form, tr("&Description:"), "description", IDC_SWPKG_DESCRIPTION, kDescriptionChars);
  active_ = AddActiveBox(group, form);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addWidget(group);
  layout->addStretch();
  connect(name_, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
}

void CPageSWPkgWiz3::OnSetActive() {
  // The Active box is set up once per page object. Going back and forward keeps the user's choice,
  // and the administrator test reads the database only the first time.
  if (!initialized_) {
    initialized_ = true;
    active_->setChecked(true);
    active_->setEnabled(CurrentUserIsAdministrator(sheet_.m_pDatabase, sheet_.m_hDatabase));
  }
  if (auto* next = qobject_cast<QPushButton*>(tolmira::ui::FindControl(&sheet_, tolmira::ui::ID_WIZNEXT))) {
    next->setText(tr("&Next >"));
  }
  // The name and description come from the sheet each time the page is shown. A description edit
  // survives only after Next has stored it in the sheet.
  name_->setText(QString::fromStdWString(sheet_.PackageName()));
  description_->setText(QString::fromStdWString(sheet_.PackageDescription()));
  // The name stays as the file's Number value, which IsPlainPackageName has already accepted.
  name_->setReadOnly(true);
  UpdateButtons();
}

void CPageSWPkgWiz3::UpdateButtons() {
  using namespace tolmira::ui;
  sheet_.SetWizardButtons(name_->text().isEmpty() ? PSWIZB_BACK : PSWIZB_BACK | PSWIZB_NEXT);
}

int CPageSWPkgWiz3::OnWizardBack() { return IDD_SWPKGWIZ_FILE; }

int CPageSWPkgWiz3::AgreesToReplace() {
  const std::wstring fileName = PackageFileName(sheet_.PackageFilePath());
  // The repository path is joined as it stands. With "R\" and "office.tsp", the file path is
  // "R\office.tsp" and the folder path is "R\office".
  sheet_.m_repositoryFilePath = sheet_.m_repositoryPath + fileName;
  sheet_.m_repositoryFolderPath = sheet_.m_repositoryFilePath.substr(0, sheet_.m_repositoryFilePath.size() - 4);
  // Either the file or the folder alone counts as the package being on disk.
  const bool onDisk = FileExists(sheet_.m_repositoryFilePath) || FileExists(sheet_.m_repositoryFolderPath);
  bool inDatabase = false;
  const std::wstring name = sheet_.PackageName();
  if (!sheet_.m_pDatabase->PackageExists(sheet_.m_hDatabase, &name, &inDatabase)) {
    MsgBoxCString(*sheet_.m_pDatabase->GetLastErrorText(), this, kBoxWarning);
    return kUnknown;
  }
  // The flag is reset here so that an earlier pass through this page cannot leave it set.
  sheet_.m_bReplace = false;
  if (inDatabase) {
    if (!AskYesNo(this, tolmira::text::format(kExistsInDatabaseText, name))) return kNo;
    // After a yes, the flag is set only when the repository also holds the file or the folder. The
    // Create page backs up and restores only when this flag is set.
    sheet_.m_bReplace = onDisk;
  } else if (onDisk) {
    // This question names the full repository file path rather than the package name.
    if (!AskYesNo(this, tolmira::text::format(kExistsOnDiskText, sheet_.m_repositoryFilePath))) return kNo;
    sheet_.m_bReplace = true;
  }
  return kYes;
}

int CPageSWPkgWiz3::OnWizardNext() {
  if (AgreesToReplace() != kYes) return tolmira::ui::kWizardStay;
  sheet_.m_packageName = name_->text().toStdWString();
  sheet_.m_packageDescription = description_->text().toStdWString();
  sheet_.m_bActive = active_->isChecked() ? TRUE : FALSE;
  return IDD_SWPKGWIZ_CREATE;
}

}  // namespace quillane
