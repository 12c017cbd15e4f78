/*
 * Runs the dialog that adds or edits one software repository record: its name, a Windows UNC
 * location with a logon, and an FTP location with a logon. Every constructor calls Build for the
 * widgets. They differ in where the database handle comes from: it is given directly, taken from a
 * tree node whose repository fills the fields, or opened from connection info in MASTER mode,
 * where the dialog owns the handle and closes it after OK or Cancel. DoModal runs OnInitDialog to
 * check pointers and fill the fields. OK then runs CheckFields, asks before moving the MASTER
 * location, and stores the record with scrambled passwords; AfterStore updates the registry and
 * the database node's MASTER logon and queues a boot floppy rebuild.
 */
#include "console/dialogs/configuration/DlgEditSWRep.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "console/app/SnapinIds.h"
#include "console/controls/MessageBoxes.h"
#include "console/dialogs/DialogParts.h"
#include "console/dialogs/configuration/DlgSWRepLocalPath.h"
#include "console/scope/ComponentData.h"
#include "console/tree/Node.h"
#include "console/util/system/LoggedOnUser.h"
#include "console/util/system/PasswordScrambling.h"
#include "console/util/system/RegistrySettings.h"
#include "console/util/text/ErrorText.h"
#include "console/util/text/NameChecks.h"
#include "platform/fs/paths/path_map.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/format.h"
#include "platform/text/text.h"
#include "platform/ui/control_id.h"
#include "platform/ui/message_box.h"

namespace quillane {
namespace {

constexpr const wchar_t* kHelpTopic =
    L"Configuration Manager/Adding_and_Editing_Software_Repositories.htm#Editing an Existing Software "
    L"Repository";
using tolmira::text::format;

constexpr const wchar_t* kCaption = L"Software Repository";
// The %s is filled with the product name in OnInitDialog.
constexpr const wchar_t* kNote =
    L"A Software Repository is a shared directory which holds software packages.  Please note: this dialog will not "
    L"create a Software Repository.  You must install new Software Repositories with the %s install CD.  Hover over "
    L"any item to get help.";
constexpr const wchar_t* kMaster = L"MASTER";
constexpr const wchar_t* kEmptyFieldText = L"Please enter a value for each field.";
constexpr const wchar_t* kReservedText = L"The Software Repository name 'MASTER' is reserved.";
constexpr const wchar_t* kNotUNCText =
    L"Please enter a UNC path to the Software Repository (e.g. \\\\MACHINE\\Tolmira\\)";
constexpr const wchar_t* kNoShareText =
    L"You must provide a machine name and share folder separated by a '\\' for the software repository location\n"
    L"( e.g. \\\\MACHINE\\Tolmira\\ ).";
constexpr const wchar_t* kIPAddressText = L"The Windows Software Repository location cannot contain an IP address.";
constexpr const wchar_t* kUnmappedText =
    L"The Windows Software Repository location '%s' is not a share path of this machine or of a mounted machine: %s";
constexpr const wchar_t* kNoDomainText =
    L"You must provide a domain before the username for a domain account (e.g. DOMAIN\\User) or a machine name "
    L"before the username for a local account (e.g. MACHINE\\User).";
constexpr const wchar_t* kPasswordMismatchText = L"The Windows verification password doesn't match the original.";
constexpr const wchar_t* kFtpPasswordMismatchText = L"The FTP verification password doesn't match the original.";
constexpr const wchar_t* kModifyErrorText = L"An error occured while modifying the software repository information: %s";
constexpr const wchar_t* kAddErrorText = L"An error occured while adding the software repository information: %s";
constexpr const wchar_t* kMoveMasterQuestion =
    L"If you are changing the location of your MASTER software repository you MUST copy all files and directories "
    L"from the old software repository location to the new location, except for the 'Backup' folder.  Are you sure "
    L"you want to change the location of the MASTER software repository?";

constexpr const wchar_t* kNameTip =
    L"The name you wish to give the software repository.  You may choose any name except MASTER, which is reserved.";
constexpr const wchar_t* kLocationTip =
    L"The UNC path to the software repository on the network\n( e.g. \\\\MACHINE\\Tolmira\\ )";
constexpr const wchar_t* kUserTip =
    L"The username you wish to use to connect to the software repository.  You must provide a domain before the "
    L"username for a domain account (e.g. DOMAIN\\User) or a machine name before the username for a local account "
    L"(e.g. MACHINE\\User).";
constexpr const wchar_t* kPasswordTip =
    L"The password for the account you wish to use to connect to the software repository.";
constexpr const wchar_t* kFtpLocationTip = L"The FTP location of the software repository.";
constexpr const wchar_t* kFtpUserTip = L"The FTP username you wish to use to connect to the software repository.";
constexpr const wchar_t* kFtpPasswordTip =
    L"The FTP password for the account you wish to use to connect to the software repository.";

// Maximum lengths of the location fields and of the user and password fields; the name and
// verification fields have no limit.
constexpr int kLocationChars = 512;
constexpr int kLogonChars = 128;

std::wstring Text(const QLineEdit* field) { return field->text().toStdWString(); }

// The machine name of a UNC location: between the leading backslashes and
// the next one.
std::wstring MachineName(const std::wstring& location) {
  // Searches from index 2, past the two leading backslashes: for \\HOST\Share the next backslash
  // is at 6, so 6 - 2 = 4 characters give HOST. With no further backslash, the rest of the text is
  // returned.
  const std::size_t end = location.find(L'\\', 2);
  return location.substr(2, end == std::wstring::npos ? std::wstring::npos : end - 2);
}

void WipeField(QLineEdit* field) {
  // The text is replaced by as many NUL characters and then cleared; the destructor does this for
  // the four password fields.
  field->setText(QString(field->text().size(), QChar(u'\0')));
  field->clear();
}

}  // namespace

// No node and no MASTER mode: OnInitDialog fills nothing, so the fields start empty.
CDlgEditSWRep::CDlgEditSWRep(DbConnection* db, CComponentData* componentData, QWidget* parent)
    : QDialog(parent), componentData_(componentData), db_(db) {
  Build();
}

// db_ is borrowed from the node; a null node leaves db_ null, which OnInitDialog refuses.
CDlgEditSWRep::CDlgEditSWRep(CNode* node, CComponentData* componentData, QWidget* parent)
    : QDialog(parent),
      componentData_(componentData),
      db_(node != nullptr ? node->m_pDatabaseHandle : nullptr),
      node_(node) {
  Build();
}

CDlgEditSWRep::CDlgEditSWRep(DBCONNECTINFO* connectInfo, CComponentData* componentData, QWidget* parent)
    : QDialog(parent), componentData_(componentData), connectInfo_(connectInfo), masterMode_(true) {
  Build();
}

CDlgEditSWRep::~CDlgEditSWRep() {
  for (QLineEdit* field : {password_, verification_, ftpPassword_, ftpVerification_}) WipeField(field);
}

void CDlgEditSWRep::Build() {
  setObjectName("editSWRep");
  tolmira::ui::SetControlId(this, IDD_EDIT_SWREP);
  setWindowTitle(QString::fromWCharArray(kCaption));
  auto* note = new QLabel(this);
  note->setObjectName("note");
  tolmira::ui::SetControlId(note, IDC_SWREP_NOTE);
  note->setWordWrap(true);
  // Each tip is HTML-escaped and wrapped in a paragraph, so Qt shows it as rich text with its
  // characters unchanged; a limit of 0 keeps the edit's default maximum length.
  const auto field = [this](const char* name, const wchar_t* tip, int limit, bool masked) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setToolTip(QStringLiteral("<p>%1</p>").arg(QString::fromWCharArray(tip).toHtmlEscaped()));
    if (limit > 0) edit->setMaxLength(limit);
    if (masked) edit->setEchoMode(QLineEdit::Password);
    return edit;
  };
  name_ = field("name", kNameTip, 0, false);
  location_ = field("location", kLocationTip, kLocationChars, false);
  user_ = field("user", kUserTip, kLogonChars, false);
  password_ = field("password", kPasswordTip, kLogonChars, true);
  verification_ = field("verification", kPasswordTip, 0, true);
  ftpLocation_ = field("ftpLocation", kFtpLocationTip, kLocationChars, false);
  ftpUser_ = field("ftpUser", kFtpUserTip, kLogonChars, false);
  ftpPassword_ = field("ftpPassword", kFtpPasswordTip, kLogonChars, true);
  ftpVerification_ = field("ftpVerification", kFtpPasswordTip, 0, true);

  auto* windows = new QGroupBox(tr("Windows Connection"), this);
  auto* windowsFields = new QFormLayout(windows);
  windowsFields->addRow(tr("&Location:"), location_);
  windowsFields->addRow(tr("&Username:"), user_);
  windowsFields->addRow(tr("&Password:"), password_);
  windowsFields->addRow(tr("&Verification:"), verification_);
  auto* ftp = new QGroupBox(tr("FTP Connection"), this);
  auto* ftpFields = new QFormLayout(ftp);
  ftpFields->addRow(tr("L&ocation:"), ftpLocation_);
  ftpFields->addRow(tr("U&sername:"), ftpUser_);
  ftpFields->addRow(tr("P&assword:"), ftpPassword_);
  ftpFields->addRow(tr("&Verification:"), ftpVerification_);
  auto* nameRow = new QFormLayout;
  nameRow->addRow(tr("&Name:"), name_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(note);
  layout->addLayout(nameRow);
  layout->addWidget(windows);
  layout->addWidget(ftp);
  layout->addLayout(MakeDialogButtons(this, componentData_, kHelpTopic));
  setFixedWidth(440);
}

int CDlgEditSWRep::DoModal() {
  if (!OnInitDialog()) return IDCANCEL;
  return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

bool CDlgEditSWRep::OnInitDialog() {
  // Refuses to open without the database component, without connection info in MASTER mode,
  // without a handle otherwise, or with a node that has no repository info.
  IDatabaseComponent* database = componentData_ != nullptr ? componentData_->Database() : nullptr;
  if (database == nullptr || (masterMode_ && connectInfo_ == nullptr) || (!masterMode_ && db_ == nullptr) ||
      (node_ != nullptr && !node_->m_pRepositoryInfo)) {
    MsgBoxText(kNullPointerText, this, kBoxError);
    return false;
  }
  findChild<QLabel*>("note")->setText(QString::fromStdWString(format(kNote, kProductName)));
  if (masterMode_) {
    name_->setText(QString::fromWCharArray(kMaster));
    name_->setEnabled(false);
    // This handle belongs to the dialog; openedDatabase_ lets CloseOwnDatabase release it.
    db_ = database->OpenDatabase(connectInfo_);
    if (db_ == nullptr) {
      // The dialog stays empty; the reason is the server's.
      Warn(*database->GetLastErrorText());
      return true;
    }
    openedDatabase_ = true;
    const std::wstring master = kMaster;
    SWREPINFO* row = nullptr;
    // Without a stored MASTER row the fields stay empty apart from the name, and openedLocation_
    // keeps its previous value.
    if (database->GetSWRepByName(db_, &master, &row) && row != nullptr) {
      Fill(*row);
      // accept compares the new location with openedLocation_ to detect a MASTER move.
      openedLocation_ = row->SWREPPATH;
    }
  } else if (node_ != nullptr) {
    Fill(*node_->m_pRepositoryInfo);
    openedLocation_ = node_->m_pRepositoryInfo->SWREPPATH;
    // The name edit of the MASTER repository is disabled, so it cannot be renamed.
    if (tolmira::text::iequals(node_->m_pRepositoryInfo->SWREPNAME, kMaster)) name_->setEnabled(false);
  }
  return true;
}

void CDlgEditSWRep::Fill(const SWREPINFO& repository) {
  repositoryId_ = repository.SWREPID;
  name_->setText(QString::fromStdWString(repository.SWREPNAME));
  location_->setText(QString::fromStdWString(repository.SWREPPATH));
  user_->setText(QString::fromStdWString(repository.SWREPUSR));
  ftpLocation_->setText(QString::fromStdWString(repository.FTPPATH));
  ftpUser_->setText(QString::fromStdWString(repository.FTPUSR));
  // Passwords are stored scrambled and shown unscrambled; the same text goes into the verification
  // edit, so an unchanged password passes the match check.
  const QString password = QString::fromStdWString(UnscrambleToCString(repository.SWREPPWD));
  password_->setText(password);
  verification_->setText(password);
  const QString ftpPassword = QString::fromStdWString(UnscrambleToCString(repository.FTPPWD));
  ftpPassword_->setText(ftpPassword);
  ftpVerification_->setText(ftpPassword);
}

// Hands back the location, user and password exactly as typed, with no check and no trailing
// backslash added.
void CDlgEditSWRep::GetRepositoryLogon(std::wstring& path, std::wstring& user, std::wstring& password) const {
  path = Text(location_);
  user = Text(user_);
  password = Text(password_);
}

void CDlgEditSWRep::Warn(const std::wstring& text) { MsgBoxText(text, this, kBoxWarning); }

// Always returns false, so a check can return its result directly; without a field, the focus does
// not move.
bool CDlgEditSWRep::Refuse(const std::wstring& text, QLineEdit* field) {
  Warn(text);
  if (field != nullptr) {
    field->setFocus();
    field->selectAll();
  }
  return false;
}

// Checks in order and stops at the first refusal: name, reserved name when adding, UNC form, share
// part, machine not an IP address, mappable path, user with domain, the other required fields,
// then both password matches.
bool CDlgEditSWRep::CheckFields() {
  const std::wstring name = Text(name_);
  if (name.empty()) return Refuse(kEmptyFieldText);
  // MASTER is reserved only for a new record outside MASTER mode; editing the existing MASTER
  // keeps its name.
  const bool adding = repositoryId_ == 0 && !masterMode_;
  if (adding && tolmira::text::iequals(name, kMaster)) return Refuse(kReservedText);
  std::wstring location = Text(location_);
  // The empty check must come before back() below.
  if (location.empty()) return Refuse(kEmptyFieldText);
  if (!IsUNCPath(location)) return Refuse(kNotUNCText, location_);
  if (location.back() == L'\\') location.pop_back();
  if (location.find(L'\\', 3) == std::wstring::npos) return Refuse(kNoShareText, location_);
  if (IsValidIPAddress(MachineName(location))) return Refuse(kIPAddressText, location_);
  // The path must map to a share of this machine or of a mounted one; the mapping's error text
  // goes into the message.
  if (const auto mapped = tolmira::fs::map_path(location); !mapped) {
    return Refuse(format(kUnmappedText, Text(location_), GetErrorText(mapped.error())), location_);
  }
  const std::wstring user = Text(user_);
  if (user.empty()) return Refuse(kEmptyFieldText);
  // A backslash is required, as in DOMAIN\User or MACHINE\User.
  if (user.find(L'\\') == std::wstring::npos) return Refuse(kNoDomainText, user_);
  for (const QLineEdit* field : {password_, ftpLocation_, ftpUser_, ftpPassword_}) {
    if (field->text().isEmpty()) return Refuse(kEmptyFieldText);
  }
  if (password_->text() != verification_->text()) return Refuse(kPasswordMismatchText);
  if (ftpPassword_->text() != ftpVerification_->text()) return Refuse(kFtpPasswordMismatchText);
  return true;
}

// When the new location is on this computer, the local path dialog asks for the local folder,
// which AfterStore writes to the registry; for any other machine a yes or no question decides.
// Cancelling either one, or failing to read the computer name, keeps the dialog open.
bool CDlgEditSWRep::ConfirmMasterMove(std::wstring& localFolder) {
  std::wstring computer;
  if (!GetLocalComputerName(computer)) return Refuse(format(kModifyErrorText, GetLastErrorText()));
  if (tolmira::text::iequals(MachineName(Text(location_)), computer)) {
    CDlgSWRepLocalPath local(componentData_, this);
    if (local.DoModal() != IDOK) return false;
    localFolder = local.Result();
    return true;
  }
  return tolmira::ui::MessageBox(this, kMoveMasterQuestion, kProductName,
                                 tolmira::ui::MB_YESNO | tolmira::ui::MB_ICONQUESTION) == tolmira::ui::IDYES;
}

void CDlgEditSWRep::accept() {
  // A MASTER-mode dialog whose database did not open has no handle, so OK does nothing.
  if (db_ == nullptr || !CheckFields()) return;
  std::wstring location = Text(location_);
  // CheckFields has already refused an empty location, so back() is valid here; the stored
  // location always ends in a backslash, and the edit shows it.
  if (location.back() != L'\\') location += L'\\';
  location_->setText(QString::fromStdWString(location));

  const std::wstring name = Text(name_);
  std::wstring localFolder;
  if (tolmira::text::iequals(name, kMaster) && location != openedLocation_ && !ConfirmMasterMove(localFolder)) return;

  SWREPINFO record;
  record.SWREPID = repositoryId_;
  record.SWREPNAME = name;
  record.SWREPPATH = location;
  record.SWREPUSR = Text(user_);
  record.SWREPPWD = ScrambleString(Text(password_));
  record.FTPPATH = Text(ftpLocation_);
  record.FTPUSR = Text(ftpUser_);
  record.FTPPWD = ScrambleString(Text(ftpPassword_));
  IDatabaseComponent* database = componentData_->Database();
  // A record id of 0 means add; any other id modifies that row.
  const bool stored = repositoryId_ == 0 ? database->AddSWRep(db_, &record) != FALSE
                                         : database->ModifySWRepById(db_, repositoryId_, &record) != FALSE;
  if (!stored) {
    return Warn(format(repositoryId_ == 0 ? kAddErrorText : kModifyErrorText, *database->GetLastErrorText()));
  }
  AfterStore(localFolder);
  QDialog::accept();
}

void CDlgEditSWRep::AfterStore(const std::wstring& localFolder) {
  // The registry gets the local folder of a MASTER moved to this computer; a failed write only
  // warns, and the dialog still closes.
  if (!localFolder.empty() &&
      !RegSetString(tolmira::registry::Root::local_machine, kInstallKey, kSoftwareRepositoryDirectory, localFolder)) {
    Warn(format(kModifyErrorText, GetLastErrorText()));
  }
  // After a MASTER store, the database node of the current node gets the new location, user and
  // unscrambled password in a copy of its connection info, each copied into its fixed-size field.
  if (tolmira::text::iequals(Text(name_), kMaster)) {
    // Uses the scope's current node, not node_.
    CNode* current = componentData_->GetCurrentNode();
    CNode* databaseNode = current != nullptr ? current->m_pDatabaseNode : nullptr;
    if (databaseNode != nullptr && databaseNode->m_pConnectInfo) {
      DBCONNECTINFO info = *databaseNode->m_pConnectInfo;
      tolmira::text::copy_bounded(info.szMasterRepPath, std::wstring_view(Text(location_)));
      tolmira::text::copy_bounded(info.szMasterRepUser, std::wstring_view(Text(user_)));
      tolmira::text::copy_bounded(info.szMasterRepPassword, std::wstring_view(Text(password_)));
      databaseNode->SetConnectInfo(info, true);
    }
  }
  // Queued after every successful store, MASTER or not.
  componentData_->QueueBootFloppyRebuild(db_);
  // Runs before QDialog::accept in accept(); a borrowed handle is left open.
  CloseOwnDatabase();
}

void CDlgEditSWRep::reject() {
  CloseOwnDatabase();
  QDialog::reject();
}

void CDlgEditSWRep::CloseOwnDatabase() {
  // Closes only a handle this dialog opened and then clears it, so a second call does nothing.
  if (!openedDatabase_) return;
  componentData_->Database()->CloseDatabase(db_);
  db_ = nullptr;
  openedDatabase_ = false;
}

}  // namespace quillane
