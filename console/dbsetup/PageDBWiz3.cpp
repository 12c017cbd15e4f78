/*
 * Builds the wizard page that chooses between an SQLite file and a PostgreSQL server, takes the
 * database's location, and connects to it when Next is pressed. OnSetActive may prefill the field
 * from the registry, and UpdateButtons keeps Next disabled while the field is empty. OnWizardNext
 * writes the type and server into the sheet, asks the sheet to connect, and picks the next page
 * from what the connection reported. With a repository path it goes to the users page or the
 * finish page; once the service has been restarted it goes to the repository page; otherwise it
 * restarts the service and stays. m_bRestarted is the page's only memory between presses of Next.
 */
#include "console/dbsetup/PageDBWiz3.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "console/app/SnapinIds.h"
#include "console/controls/MessageBoxes.h"
#include "console/controls/NoteLabel.h"
#include "console/dbsetup/SheetDBWiz.h"
#include "console/scope/ComponentData.h"
#include "console/util/system/RegistrySettings.h"
#include "console/util/system/WinEx.h"
#include "platform/text/format.h"

namespace quillane {
namespace {

using tolmira::ui::PSWIZB_BACK;
using tolmira::ui::PSWIZB_NEXT;

constexpr const wchar_t* kIntroText =
    L"Please choose the kind of database and enter the SQLite database file or the PostgreSQL server that you wish "
    L"to connect to. Do not use proper UNC paths (e.g. \\\\MACHINENAME\\path) for a server; type only the name of "
    L"the machine the database is hosted on.";
constexpr const wchar_t* kNoteText =
    L"Note: A PostgreSQL server is written MACHINENAME, MACHINENAME:PORT or MACHINENAME:PORT/DATABASE; without a "
    L"database name the database Tolmira is used.  If you are utilizing a local Tolmira database, simply type in "
    L"the path of its file.";
constexpr const wchar_t* kConnectingText = L"Connecting to database...";
constexpr const wchar_t* kRestartText =
    L"It appears the %s Service was unable to connect to the database.  This can happen if the service starts "
    L"before the MDAC installation is completed.  The %s Service will now be restarted.  Please run the 'Show %s "
    L"Services' executable and check the Client Communications section for problems.  If none are found you may "
    L"hit 'Next' to continue.";

}  // namespace

CPageDBWiz3::CPageDBWiz3() : PropertyPage(kDBWizCaption, IDD_DBWIZ_SERVER) {
  setObjectName("CPageDBWiz3");
  m_sqlite = new QRadioButton("&SQLite database file", this);
  m_sqlite->setObjectName("sqlite");
  // SQLite is the default kind; OnWizardNext reads only m_postgresql, so any state other than
  // PostgreSQL checked means SQLite.
  m_sqlite->setChecked(true);
  m_postgresql = new QRadioButton("&PostgreSQL server", this);
  m_postgresql->setObjectName("postgresql");
  // The group makes the two buttons exclusive and is parented to the page, so it lives as long as
  // the page.
  auto* kinds = new QButtonGroup(this);
  kinds->addButton(m_sqlite);
  kinds->addButton(m_postgresql);
  m_server = new QLineEdit(this);
  m_server->setObjectName("server");
  m_server->setMaxLength(kMaxServer);
  // Every edit re-evaluates the buttons, so clearing the field disables Next at once.
  connect(m_server, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  m_status = new QLabel(this);
  m_status->setObjectName("status");

  auto* intro = new QLabel(QString::fromWCharArray(kIntroText), this);
  intro->setWordWrap(true);
  auto* kindRow = new QHBoxLayout;
  kindRow->addWidget(m_sqlite);
  kindRow->addWidget(m_postgresql);
  kindRow->addStretch();
  auto* fields = new QFormLayout;
  fields->addRow("&Database:", m_server);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addLayout(kindRow);
  layout->addLayout(fields);
  layout->addWidget(m_status);
  layout->addStretch();
  layout->addWidget(MakeNoteLabel(kNoteText, this));
}

void CPageDBWiz3::SetStatusText(const std::wstring& text) { m_status->setText(QString::fromStdWString(text)); }

void CPageDBWiz3::UpdateButtons() {
  // With no sheet the update is skipped. An empty field gives Back only; any text, even a single
  // space, gives Back and Next.
  if (Sheet() != nullptr) Sheet()->SetWizardButtons(m_server->text().isEmpty() ? PSWIZB_BACK : PSWIZB_BACK | PSWIZB_NEXT);
}

void CPageDBWiz3::OnSetActive() {
  const CSheetDBWiz* sheet = DBWizSheet(*this);
  std::wstring installed;
  // The installed server name from the registry is offered only when the console tree's root has
  // no children yet; if the registry read fails, the field keeps its text.
  if (sheet != nullptr && sheet->m_pData != nullptr && sheet->m_pData->Root().Children().empty() &&
      RegQueryString(tolmira::registry::HKEY_LOCAL_MACHINE, kInstallKey, kSQLServerName, installed)) {
    m_server->setText(QString::fromStdWString(installed));
  }
  UpdateButtons();
}

int CPageDBWiz3::OnWizardNext() {
  CSheetDBWiz* sheet = DBWizSheet(*this);
  std::wstring server = m_server->text().toStdWString();
  // An empty server shows the empty-field warning and keeps the page, before anything is written
  // to the sheet.
  if (server.empty()) {
    MsgBoxText(kEmptyFieldText, this, kBoxWarning);
    return tolmira::ui::kWizardStay;
  }
  sheet->m_nDatabaseType = m_postgresql->isChecked() ? DBCONNECT_POSTGRESQL : DBCONNECT_SQLITE;
  // A server is a machine name: a UNC name loses its backslashes. A file may
  // well be on a share.
  if (sheet->m_nDatabaseType == DBCONNECT_POSTGRESQL && server.starts_with(L"\\\\")) server.erase(0, 2);
  sheet->m_strServer = server;

  // The status line shows while the connection is attempted and is cleared on either outcome.
  SetStatusText(kConnectingText);
  if (sheet->ConnectDatabase() == nullptr) {
    SetStatusText(L"");
    return tolmira::ui::kWizardStay;
  }
  SetStatusText(L"");
  // A nonzero first-use flag means the database was never set up, and only a domain administrator
  // may go on; the warning names the domain the check reports.
  if (sheet->m_nFirstUse != 0) {
    CWinEx win(this, kProductName);
    std::wstring status;
    std::wstring domain;
    if (!win.IsDomainAdministrator(status, domain)) {
      MsgBoxText(tolmira::text::format(kNotSetUpText, domain), this, kBoxWarning);
      return tolmira::ui::kWizardStay;
    }
  }
  // A repository path from the database skips the repository page: a first-use database goes on to
  // its users, any other straight to the finish page.
  if (!sheet->m_strRepositoryPath.empty()) return sheet->m_nFirstUse != 0 ? IDD_DBWIZ_USERS : IDD_DBWIZ_FINISH;
  // After one restart, a database still without a path is sent to the repository page instead of
  // being restarted again.
  if (m_bRestarted) return IDD_DBWIZ_REPOSITORY;

  // The first Next on a database without a repository path restarts the service and stays, so the
  // user presses Next again to reconnect and reread the path.
  MsgBoxText(tolmira::text::format(kRestartText, kProductName, kProductName, kProductName), this, kBoxWarning);
  sheet->RestartService();
  m_bRestarted = true;
  return tolmira::ui::kWizardStay;
}

}  // namespace quillane
