/*
 * Edits one database user's permissions with the Administrator box and one check box per right.
 * Both the boxes and the reading and writing of values come from the kGroups table. Each table
 * entry pairs a box with a BOOL member of PERMISSINFO, and rights_ keeps those pairs, so
 * OnInitDialog and accept() walk the same list. DoModal runs OnInitDialog before exec(). accept()
 * then builds a new record, guards the loss of administrator rights, and stores it.
 */
#include "console/dialogs/configuration/DlgUserPerms.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>
#include <initializer_list>
#include <list>

#include "console/app/SnapinIds.h"
#include "console/controls/MessageBoxes.h"
#include "console/dialogs/DialogParts.h"
#include "console/scope/ComponentData.h"
#include "console/tree/Node.h"
#include "platform/text/text.h"
#include "platform/ui/control_id.h"
#include "platform/ui/message_box.h"

namespace quillane {
namespace {

constexpr const wchar_t* kHelpTopic = L"Configuration Manager/user_permissions.htm#Editing_User_Permissions";
constexpr const wchar_t* kCaption = L"User Permissions";
constexpr const wchar_t* kNote =
    L"Please select the permissions you wish to assign the user.  If the user is given Administrator privileges then "
    L"all permissions are granted.";
constexpr const wchar_t* kOwnAccountQuestion =
    L"You are about to remove administrator privileges for your user account.  Administrator privileges are "
    L"required to modify permissions so you will be unable to undo this action.  Are you sure you want to do this?";
constexpr const wchar_t* kLastAdministratorText =
    L"At least one user must have administrator privileges for this database.";

// name becomes the box's object name, text its label, and field the PERMISSINFO member the box
// reads and writes.
struct RightDef {
  const char* name;
  const char* text;
  BOOL PERMISSINFO::*field;
};

struct GroupDef {
  const char* title;
  std::initializer_list<RightDef> rights;
};

// The order of the groups sets the layout: the first group fills column 0 and each later one takes
// a row of column 1. SWMGR and CRTSWCAT have no box here; accept() carries them over from the
// existing record.
const GroupDef kGroups[] = {
    {"Client Manager",
     {{"modifyViews", "Modify &Views", &PERMISSINFO::CRTCLVWS},
      {"modifyGroups", "Modify Client &Groups", &PERMISSINFO::CHGCLGRP},
      {"modifyInfo", "Modify Client &Info", &PERMISSINFO::CHGCLINFO},
      {"addClients", "Manually Add Clie&nts", &PERMISSINFO::MANADDCLIENT},
      {"searchClients", "S&earch for Clients", &PERMISSINFO::CLSEARCH},
      {"deleteClients", "&Delete Clients", &PERMISSINFO::DELCLNT},
      {"remoteShadow", "Remote &Shadow", &PERMISSINFO::REMOTESDW}}},
    {"Software Manager",
     {{"createPackages", "Create &Packages", &PERMISSINFO::REGISTER},
      {"distributePackages", "Dis&tribute Packages", &PERMISSINFO::DISTRSW}}},
    {"Update Manager", {{"modifyUpdates", "&Modify Updates", &PERMISSINFO::MODPEND}}},
    {"Report Manager",
     {{"reports", "Create and View &Reports", &PERMISSINFO::REPORT},
      {"archiveLog", "Archive &Log", &PERMISSINFO::ARCHIVELOG}}},
    {"Configuration Manager", {{"modifySubnets", "Modify S&ubnets", &PERMISSINFO::SUBNET}}},
};

}  // namespace

CDlgUserPerms::CDlgUserPerms(CNode* userNode, CComponentData* componentData, QWidget* parent)
    : QDialog(parent), node_(userNode), componentData_(componentData) {
  setObjectName("userPerms");
  tolmira::ui::SetControlId(this, IDD_USER_PERMS);
  setWindowTitle(QString::fromWCharArray(kCaption));
  auto* note = new QLabel(QString::fromWCharArray(kNote), this);
  note->setObjectName("note");
  note->setWordWrap(true);
  administrator_ = new QCheckBox(tr("&Administrator"), this);
  administrator_->setObjectName("administrator");
  connect(administrator_, &QCheckBox::toggled, this, &CDlgUserPerms::EnableRights);

  auto* groups = new QGridLayout;
  int index = 0;
  for (const GroupDef& group : kGroups) {
    auto* box = new QGroupBox(tr(group.title), this);
    auto* column = new QVBoxLayout(box);
    for (const RightDef& right : group.rights) {
      auto* check = new QCheckBox(tr(right.text), box);
      check->setObjectName(right.name);
      column->addWidget(check);
      rights_.push_back({right.field, check});
    }
    column->addStretch();
    // The Client Manager fills the first column; the others share the second.
    if (index == 0) {
      // With five groups, the first spans rows 0 to 3 of column 0, level with the four groups that
      // sit in rows 0 to 3 of column 1.
      groups->addWidget(box, 0, 0, static_cast<int>(std::size(kGroups)) - 1, 1);
    } else {
      groups->addWidget(box, index - 1, 1);
    }
    ++index;
  }

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(note);
  layout->addWidget(administrator_);
  layout->addLayout(groups);
  layout->addLayout(MakeDialogButtons(this, componentData_, kHelpTopic));
}

int CDlgUserPerms::DoModal() {
  if (!OnInitDialog()) return IDCANCEL;
  return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

bool CDlgUserPerms::OnInitDialog() {
  // The database handle and the record are both needed, by accept() and AnotherAdministrator().
  // Failing here stops exec() from running at all.
  if (componentData_ == nullptr || componentData_->Database() == nullptr || node_ == nullptr ||
      !node_->m_pPermissionInfo || node_->m_pDatabaseHandle == nullptr) {
    MsgBoxText(kNullPointerText, this, kBoxError);
    return false;
  }
  const PERMISSINFO& user = *node_->m_pPermissionInfo;
  administrator_->setChecked(user.ADMIN != FALSE);
  for (const RightBox& right : rights_) right.box->setChecked(user.*right.field != FALSE);
  // This sets the enabled state for the loaded Administrator value, because setChecked does not
  // emit toggled when the value is unchanged.
  EnableRights();
  return true;
}

void CDlgUserPerms::EnableRights() {
  // Rights are only disabled while Administrator is checked. Their ticks stay as they are and are
  // still saved.
  for (const RightBox& right : rights_) right.box->setEnabled(!administrator_->isChecked());
}

bool CDlgUserPerms::AnotherAdministrator(const std::wstring& userId) {
  IDatabaseComponent* database = componentData_->Database();
  std::list<PERMISSINFO>* users = nullptr;
  // The database fills `users` through the pointer. A failed call or a null list counts as "no
  // other administrator", so removal is refused.
  if (!database->GetUserPermissionList(node_->m_pDatabaseHandle, &users) || users == nullptr) {
    MsgBoxText(*database->GetLastErrorText(), this, kBoxWarning);
    return false;
  }
  for (const PERMISSINFO& user : *users) {
    if (user.ADMIN && user.USERID != userId) return true;
  }
  MsgBoxText(kLastAdministratorText, this, kBoxWarning);
  return false;
}

// The record starts empty. It takes the key, the view name and the two rights that have no box
// from the node's record, and takes the rest from the boxes. The node's own record is never
// written.
void CDlgUserPerms::accept() {
  const PERMISSINFO& edited = *node_->m_pPermissionInfo;
  PERMISSINFO record;
  record.USERID = edited.USERID;
  record.VIEWNAME = edited.VIEWNAME;
  record.SWMGR = edited.SWMGR;
  record.CRTSWCAT = edited.CRTSWCAT;
  record.ADMIN = administrator_->isChecked() ? TRUE : FALSE;
  for (const RightBox& right : rights_) record.*right.field = right.box->isChecked() ? TRUE : FALSE;

  if (!record.ADMIN) {
    // The console user's name is compared without case, so "DOMAIN\Admin" matches "domain\admin".
    // Answering anything but Yes keeps the dialog open. The question comes before the list is
    // read, so a No never touches the database.
    if (tolmira::text::iequals(record.USERID, componentData_->ConsoleUserName()) &&
        tolmira::ui::MessageBox(this, kOwnAccountQuestion, kProductName,
                                tolmira::ui::MB_YESNO | tolmira::ui::MB_ICONQUESTION) != tolmira::ui::IDYES) {
      return;
    }
    // Both guards apply only when Administrator is cleared; granting it needs neither check.
    if (!AnotherAdministrator(record.USERID)) return;
  }
  IDatabaseComponent* database = componentData_->Database();
  // On failure the database's last error is shown and the dialog stays open.
  if (!database->SetUserPermission(node_->m_pDatabaseHandle, &record.USERID, &record)) {
    return MsgBoxText(*database->GetLastErrorText(), this, kBoxWarning);
  }
  QDialog::accept();
}

}  // namespace quillane
