/*
 * Builds and runs the dialog that asks for the viewer's path, and the check that decides whether
 * it is shown at all. EnsureVNCViewerLocation reads the registered path under the product key and
 * runs the dialog modally only when that read fails or gives an empty string; the path the dialog
 * accepts is written back to the same value. Browsing starts in the product's registered base
 * folder when that value can be read. OK goes through OnOK, so the path test runs before the
 * dialog closes.
 */
#include "console/dialogs/tools/DlgVNCLocation.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "console/controls/FileDialog.h"
#include "console/dialogs/ConsoleDialog.h"
#include "console/util/system/RegistrySettings.h"
#include "platform/ui/control_id.h"
#include "platform/ui/message_box.h"

namespace quillane {

namespace {

using tolmira::registry::HKEY_LOCAL_MACHINE;

constexpr const char* kFreeProgramNote =
    "Tolmira uses the free VNC program from AT&T Laboratories Cambridge to remotely shadow clients. Typically the VNC "
    "viewer's location is registered when Tolmira is installed. ";
constexpr const char* kNoLocationNote =
    "Tolmira no longer has a registered location for the VNC viewer. Please enter the location to the viewer below or "
    "use the browse button to navigate to it.";
constexpr const char* kVersionNote =
    "Please note: for remote shadowing to work properly you must use at least version 3.3.3.2 of VNC.  This includes "
    "the viewer and the client server.  You can download the latest version of VNC from:";
constexpr const char* kDownloadAddress = "http://www.uk.research.att.com/vnc/";

// Each note is passed through tr, wraps to the dialog's width and gets an object name so tests can
// find it.
QLabel* Note(QWidget* parent, const char* text, const char* name) {
  auto* note = new QLabel(QObject::tr(text), parent);
  note->setObjectName(name);
  note->setWordWrap(true);
  return note;
}

}  // namespace

CDlgVNCLocation::CDlgVNCLocation(QWidget* parent) : QDialog(parent) {
  setObjectName("vncLocation");
  tolmira::ui::SetControlId(this, IDD_VNC_LOCATION);
  setWindowTitle(tr("VNC Viewer Location"));

  m_location = new QLineEdit(this);
  m_location->setObjectName("location");
  auto* label = new QLabel(tr("&Location:"), this);
  // The buddy lets the "&L" mnemonic move focus to the line edit.
  label->setBuddy(m_location);
  QPushButton* browse = MakeBrowseButton(this, "browse");
  connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("ok");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("cancel");
  // Accepted goes to OnOK rather than straight to accept, so a path that does not end in "exe"
  // leaves the dialog open; Cancel rejects directly.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  QLabel* address = Note(this, kDownloadAddress, "address");
  // The address can be selected and copied, but it is plain label text, not a link.
  address->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* locationRow = new QHBoxLayout;
  locationRow->addWidget(label);
  locationRow->addWidget(m_location, 1);
  locationRow->addWidget(browse);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Note(this, kFreeProgramNote, "freeProgramNote"));
  layout->addWidget(Note(this, kNoLocationNote, "noLocationNote"));
  layout->addLayout(locationRow);
  layout->addWidget(Note(this, kVersionNote, "versionNote"));
  layout->addWidget(address);
  layout->addWidget(buttons);
  setMinimumWidth(440);
}

// Accepted maps to IDOK; every other result, closing the window included, maps to IDCANCEL.
int CDlgVNCLocation::DoModal() { return exec() == QDialog::Accepted ? tolmira::ui::IDOK : tolmira::ui::IDCANCEL; }

std::wstring CDlgVNCLocation::Location() const { return m_location->text().toStdWString(); }

void CDlgVNCLocation::OnBrowse() {
  CFileDialog dialog(true, L"exe", kVNCViewerFilter, OFN_FILEMUSTEXIST, this);
  std::wstring folder;
  // When the base-folder value cannot be read, no initial folder is set.
  if (RegQueryString(HKEY_LOCAL_MACHINE, kProductKey, kBaseDir, folder)) dialog.SetInitialFolder(folder);
  // Cancelling the browser clears the field instead of keeping what was typed, so OK stays refused
  // until a path is entered again.
  m_location->setText(dialog.DoModal() == tolmira::ui::IDOK ? QString::fromStdWString(dialog.GetPathName())
                                                            : QString());
}

void CDlgVNCLocation::OnOK() {
  // Anything else keeps the dialog open without a word.
  if (Location().ends_with(L"exe")) accept();
}

bool EnsureVNCViewerLocation(QWidget* parent) {
  std::wstring location;
  // A registered but empty path counts as missing and brings up the dialog.
  if (RegQueryString(HKEY_LOCAL_MACHINE, kProductKey, kVNCPath, location) && !location.empty()) return true;
  CDlgVNCLocation dialog(parent);
  if (dialog.DoModal() != tolmira::ui::IDOK) return false;
  // Only an accepted dialog reaches this write, so cancelling leaves the registry as it was.
  RegSetString(HKEY_LOCAL_MACHINE, kProductKey, kVNCPath, dialog.Location());
  return true;
}

}  // namespace quillane
