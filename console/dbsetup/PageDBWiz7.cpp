/*
 * Builds the page that lists a new database's users and lets the console user pick more accounts
 * to add. Added accounts are not written at once: they collect in the sheet's pending set-up,
 * m_setup.USERS, which the subnet page stores. FillList shows the users the database already
 * holds, followed by pending ones not yet listed. It runs again on every activation and after each
 * addition.
 */
#include "console/dbsetup/PageDBWiz7.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "console/app/SnapinIds.h"
#include "console/controls/MessageBoxes.h"
#include "console/dbsetup/SheetDBWiz.h"
#include "console/dialogs/configuration/UserBrowser.h"
#include "console/scope/ComponentData.h"
#include "console/util/text/ErrorText.h"
#include "platform/text/format.h"
#include "platform/text/text.h"

namespace quillane {
namespace {

constexpr const wchar_t* kPermissionsText =
    L"This permissions for this database have not yet been set up.  Each user is given %s permissions that "
    L"determine what he or she can do.  Currently the only user is 'Administrator'.";
constexpr const wchar_t* kAddUserText =
    L"Please click the 'Add a New User' button to add yourself as a %s user.  You will automatically be given "
    L"administrator privileges.  You may add other users and change the privileges later from the Configuration "
    L"Manager.";

}  // namespace

CPageDBWiz7::CPageDBWiz7() : PropertyPage(kDBWizCaption, IDD_DBWIZ_USERS) {
  setObjectName("CPageDBWiz7");
  auto* permissions = new QLabel(QString::fromStdWString(tolmira::text::format(kPermissionsText, kProductName)), this);
  permissions->setWordWrap(true);
  auto* addUser = new QLabel(QString::fromStdWString(tolmira::text::format(kAddUserText, kProductName)), this);
  addUser->setWordWrap(true);
  m_list = new QListWidget(this);
  m_list->setObjectName("users");
  m_list->setViewMode(QListView::ListMode);
  auto* add = new QPushButton("&Add a New User", this);
  add->setObjectName("addUser");
  connect(add, &QPushButton::clicked, this, [this] { OnAddUser(); });

  auto* entry = new QHBoxLayout;
  entry->addWidget(add);
  entry->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(permissions);
  layout->addWidget(addUser);
  layout->addLayout(entry);
  layout->addWidget(m_list, 1);
}

void CPageDBWiz7::FillList() {
  CSheetDBWiz* sheet = DBWizSheet(*this);
  m_list->clear();
  IDatabaseComponent* database = sheet->Database();
  if (database == nullptr) return;
  std::list<PERMISSINFO>* users = nullptr;
  // A failed query or a null list shows the database's last error and leaves the list empty.
  if (!database->GetUserPermissionList(sheet->m_pDatabase, &users) || users == nullptr) {
    MsgBoxText(*database->GetLastErrorText(), this, kBoxWarning);
    return;
  }
  for (const PERMISSINFO& user : *users) m_list->addItem(QString::fromStdWString(user.USERID));
  // A pending user is appended only when no listed entry matches it; MatchFixedString compares
  // without case, so CORP\ann and corp\Ann appear once.
  for (const std::wstring& user : sheet->m_setup.USERS) {
    if (m_list->findItems(QString::fromStdWString(user), Qt::MatchFixedString).isEmpty()) {
      m_list->addItem(QString::fromStdWString(user));
    }
  }
}

void CPageDBWiz7::OnSetActive() {
  CSheetDBWiz* sheet = DBWizSheet(*this);
  // Back is offered only when the repository page was shown earlier, since OnWizardBack always
  // returns there.
  sheet->SetWizardButtons(sheet->m_bRepositoryPageShown ? tolmira::ui::PSWIZB_BACK | tolmira::ui::PSWIZB_NEXT
                                                        : tolmira::ui::PSWIZB_NEXT);
  FillList();
}

// Back from the users page always goes to the repository page, never to the server page.
int CPageDBWiz7::OnWizardBack() { return IDD_DBWIZ_REPOSITORY; }

void CPageDBWiz7::OnAddUser() {
  // The account is picked in the user browser; it is stored as an
  // administrator with every right together with the rest of the set-up.
  CSheetDBWiz* sheet = DBWizSheet(*this);
  CUserBrowser browser(sheet->m_pDatabase, sheet->m_pData, this, true);
  const int picked = browser.PickUser();
  // A negative result is an error, shown with its text; zero means the browser closed without a
  // pick.
  if (picked < 0) {
    MsgBoxText(GetErrorText(browser.LastError()), this, kBoxWarning);
    return;
  }
  const std::wstring name = tolmira::text::trim(browser.AccountName());
  // Nothing picked, or an account name that is blank after trimming, adds nothing.
  if (picked == 0 || name.empty()) return;
  // The account is written as DOMAIN\name; for example domain CORP and name ann give CORP\ann.
  const std::wstring account = browser.DomainName() + L"\\" + name;
  std::list<std::wstring>& users = sheet->m_setup.USERS;
  const auto same = [&](const std::wstring& user) { return tolmira::text::iequals(user, account); };
  // Duplicates are compared without case, so corp\ANN is not added beside CORP\ann; the list is
  // refreshed either way.
  if (std::none_of(users.begin(), users.end(), same)) users.push_back(account);
  FillList();
}

}  // namespace quillane
