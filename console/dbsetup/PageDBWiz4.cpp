/*
 * Builds the page that asks for the UNC path of the repository and the account used to reach its
 * share, for a database that reported none. OnSetActive marks the page as shown on the sheet, so
 * later pages offer Back to it, and prefills the user name. OnWizardNext accepts only paths that
 * begin with two backslashes and checks that the share can be connected with the given account.
 * For a first-use database it then keeps the path in the pending set-up. Otherwise it stores the
 * path in the database right away and hands the account over to the service.
 */
#include "console/dbsetup/PageDBWiz4.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>
#include <string>

#include "console/app/SnapinIds.h"
#include "console/controls/FolderDialog.h"
#include "console/controls/MessageBoxes.h"
#include "console/dbsetup/SheetDBWiz.h"
#include "console/dialogs/ConsoleDialog.h"
#include "console/scope/ComponentData.h"
#include "console/util/files/SharePath.h"
#include "console/util/system/WinEx.h"
#include "platform/fs/paths/path_map.h"
#include "platform/ui/message_box.h"

namespace quillane {
namespace {

constexpr const wchar_t* kIntroText =
    L"This database does not have a location for the Software Repository.  Please enter the UNC path for the "
    L"Software Repository (e.g. \\\\MACHINE\\Tolmira).  Note: this path must be  accessible by this console and "
    L"the update service.";
constexpr const wchar_t* kAccountText =
    L"The update service connects to the Software Repository with this account:";
constexpr const wchar_t* kNotNetworkPathText =
    L"The Software Repository path must be a network path (e.g. \"\\\\MachineName\\Tolmira\").  Please navigate to "
    L"the shared Software Repository directory via Network Neighborhood.";
// The message the share connection shows when it fails.
constexpr UINT kRepositoryConnectMessage = 1249;

}  // namespace

CPageDBWiz4::CPageDBWiz4() : PropertyPage(kDBWizCaption, IDD_DBWIZ_REPOSITORY) {
  setObjectName("CPageDBWiz4");
  m_path = new QLineEdit(this);
  m_path->setObjectName("path");
  m_path->setMaxLength(kMaxPath);
  m_user = new QLineEdit(this);
  m_user->setObjectName("user");
  m_password = new QLineEdit(this);
  m_password->setObjectName("password");
  m_password->setEchoMode(QLineEdit::Password);

  auto* intro = new QLabel(QString::fromWCharArray(kIntroText), this);
  intro->setWordWrap(true);
  auto* account = new QLabel(QString::fromWCharArray(kAccountText), this);
  account->setWordWrap(true);
  // The browse button fills m_path through OnBrowse.
  QPushButton* browse = MakeBrowseButton(this, "browse");
  connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
  auto* pathRow = new QHBoxLayout;
  pathRow->addWidget(m_path, 1);
  pathRow->addWidget(browse);
  auto* path = new QFormLayout;
  auto* pathLabel = new QLabel("&Path:", this);
  pathLabel->setBuddy(m_path);
  path->addRow(pathLabel, pathRow);
  auto* login = new QFormLayout;
  login->addRow("&User name:", m_user);
  login->addRow("Pass&word:", m_password);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addLayout(path);
  layout->addSpacing(12);
  layout->addWidget(account);
  layout->addLayout(login);
  layout->addStretch();
}

void CPageDBWiz4::OnSetActive() {
  CSheetDBWiz* sheet = DBWizSheet(*this);
  // The users page and the finish page read this flag to decide whether Back is offered and where
  // it leads.
  sheet->m_bRepositoryPageShown = true;
  // The console user's name is offered only while the field is empty, so a name already typed
  // survives going Back and returning.
  if (m_user->text().isEmpty()) m_user->setText(QString::fromStdWString(sheet->m_pData->ConsoleUserName()));
  // Only Next is enabled here; Back is not offered from this page.
  sheet->SetWizardButtons(tolmira::ui::PSWIZB_NEXT);
}

void CPageDBWiz4::OnBrowse() {
  // The browser starts at the folder of the path typed so far, when there is one.
  std::optional<QString> initial;
  // The text must be non-empty and accepted by map_path; otherwise the browser opens with no
  // initial folder.
  if (const auto folder = tolmira::fs::map_path(m_path->text().toStdWString()); folder && !m_path->text().isEmpty()) {
    initial = QString::fromStdString(folder->string());
  }
  CFolderDialog folders(initial, BIF_RETURNONLYFSDIRS, this);
  // Cancel leaves the typed path as it was.
  if (folders.DoModal() != tolmira::ui::IDOK) return;
  // The chosen folder is converted to its network path, so a folder below a share passes the
  // two-backslash check in OnWizardNext.
  m_path->setText(QString::fromStdWString(NetworkPathOfFolder(folders.GetFolderPath().toStdString())));
}

int CPageDBWiz4::OnWizardNext() {
  CSheetDBWiz* sheet = DBWizSheet(*this);
  std::wstring path = m_path->text().toStdWString();
  // Only paths starting with two backslashes pass, such as \\MACHINE\share; a drive path such as
  // C:\Repo is refused and the page stays.
  if (!path.starts_with(L"\\\\")) {
    MsgBoxText(kNotNetworkPathText, this, kBoxWarning);
    return tolmira::ui::kWizardStay;
  }
  // The account is kept on the sheet before the test, so HandOverRepositoryAccount later writes
  // the same values.
  sheet->m_strShareUser = m_user->text().toStdWString();
  sheet->m_strSharePassword = m_password->text().toStdWString();
  CWinEx win(this, kProductName);
  // Only the share part of the path is connected, so a folder deep inside a share is tested
  // through its share.
  std::wstring share = ShareOfPath(path);
  if (!win.ConnectShare(share, sheet->m_strShareUser, sheet->m_strSharePassword, kRepositoryConnectMessage)) {
    return tolmira::ui::kWizardStay;
  }
  // The connection served only as a test and is dropped again at once.
  win.DisconnectShare(share, true);

  // For a database never set up, the path waits in m_setup until the subnet page stores it
  // together with the users and subnets.
  if (sheet->m_nFirstUse != 0) {
    // Stored with the first users and subnets.
    sheet->m_setup.SWREPPATH = path;
    return IDD_DBWIZ_USERS;
  }
  // Otherwise it is stored now; SetRepositoryPath adds a trailing backslash, which also changes
  // the local path, and keeps it on the sheet.
  if (!sheet->SetRepositoryPath(path)) return tolmira::ui::kWizardStay;
  // Once the path is stored, the account goes into swrep.ini and the service is restarted.
  sheet->HandOverRepositoryAccount();
  return IDD_DBWIZ_FINISH;
}

}  // namespace quillane
