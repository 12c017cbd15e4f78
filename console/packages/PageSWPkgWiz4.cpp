/*
 * Runs the Create step once. When the replace flag is set, it first backs up the existing package.
 * It then copies the package into the repository and registers it in the database and the tree. On
 * a failure after the backup, it cleans up and restores the backup. The status label and progress
 * bar show each stage, and SetStatus pumps waiting messages so they repaint. The cancel flag set
 * by OnQueryCancel is handed to the copy, which reads it while it works. After the attempt, only
 * Exit remains.
 */
#include "console/packages/PageSWPkgWiz4.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "console/controls/MessageBoxes.h"
#include "console/packages/PackageControls.h"
#include "console/packages/PackageCopy.h"
#include "console/packages/PackageRegistration.h"
#include "console/packages/SheetSWPkgWiz.h"
#include "console/util/files/FolderTree.h"
#include "platform/text/format.h"
#include "platform/ui/control_id.h"

namespace quillane {
namespace {

constexpr const wchar_t* kCreateText =
    L"Tolmira is ready to create the software package.  Hit the Create button to begin.  Once the package has been "
    L"created hit the Exit button to exit this wizard.";
constexpr const wchar_t* kBackupFailedText = L"An error occurred while trying to back up the existing software package.";
constexpr const wchar_t* kCopyFailedText =
    L"The Software Wizard encountered an error while trying to copy the software package%s";
constexpr const wchar_t* kRestoreFailedText =
    L"An error occurred while trying to restore a software package from a backup.";
constexpr const wchar_t* kFailedSuffix = L".";
constexpr const wchar_t* kNoFolderSuffix = L": the folder for the software package does not exist.";
constexpr const wchar_t* kCanceledSuffix = L": the operation was canceled.";

constexpr const wchar_t* kReady = L"Ready";
constexpr const wchar_t* kBackingUp = L"Backing up Software Package";
constexpr const wchar_t* kCopying = L"Copying package files...";
constexpr const wchar_t* kAdding = L"Adding Software Package to database";
constexpr const wchar_t* kCleaningUp = L"Cleaning up";
constexpr const wchar_t* kRestoring = L"Restoring Software Package from backup";
constexpr const wchar_t* kDone = L"Done";
constexpr const wchar_t* kError = L"Error";

// A missing folder and a cancel each have their own ending; any other result, including failed,
// ends the message with a full stop.
const wchar_t* FailureSuffix(PackageCopyResult result) {
  switch (result) {
    case PackageCopyResult::missingFolder:
      return kNoFolderSuffix;
    case PackageCopyResult::canceled:
      return kCanceledSuffix;
    default:
      return kFailedSuffix;
  }
}

void SetButtonText(const QWidget& sheet, int id, const QString& text) {
  if (auto* button = qobject_cast<QPushButton*>(tolmira::ui::FindControl(&sheet, id))) button->setText(text);
}

}  // namespace

CPageSWPkgWiz4::CPageSWPkgWiz4(CSheetSWPkgWiz& sheet)
    : PropertyPage(L"", IDD_SWPKGWIZ_CREATE), sheet_(sheet), status_(new QLabel(this)), progress_(new QProgressBar(this)) {
  setObjectName("swPkgWiz4");
  QLabel* text = MakeText(this, kCreateText);

  auto* group = new QGroupBox(tr("Software Package Creation Progress"), this);
  group->setObjectName("progressGroup");
  status_->setObjectName("status");
  status_->setText(QString::fromWCharArray(kReady));
  tolmira::ui::SetControlId(status_, IDC_SWPKG_STATUS);
  progress_->setObjectName("progress");
  progress_->setRange(0, 100);
  progress_->setValue(0);
  tolmira::ui::SetControlId(progress_, IDC_SWPKG_PROGRESS);
  auto* note = new QLabel(group);
  note->setObjectName("note");
  note->setWordWrap(true);
  note->setMinimumHeight(40);
  note->setAutoFillBackground(true);
  QPalette light = note->palette();
  light.setColor(QPalette::Window, QColor(255, 255, 221));
  note->setPalette(light);
  tolmira::ui::SetControlId(note, IDC_SWPKG_NOTE);

  auto* grid = new QGridLayout(group);
  grid->addWidget(new QLabel(tr("Status:"), group), 0, 0);
  grid->addWidget(status_, 0, 1);
  grid->addWidget(progress_, 1, 0, 1, 2);
  grid->addWidget(note, 2, 0, 1, 2);
  grid->setColumnStretch(1, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addWidget(group);
  layout->addStretch();
}

void CPageSWPkgWiz4::OnSetActive() {
  // Once the Create step has run, showing the page again offers only Exit, so the step cannot run
  // twice.
  if (created_) return ShowExitOnly();
  SetButtonText(sheet_, tolmira::ui::ID_WIZNEXT, tr("Create"));
  sheet_.SetWizardButtons(tolmira::ui::PSWIZB_BACK | tolmira::ui::PSWIZB_NEXT);
}

bool CPageSWPkgWiz4::OnQueryCancel() {
  // Returning true lets the sheet close. The flag also reaches a copy that is still running, which
  // reads it between chunks and items.
  cancel_ = true;
  return true;
}

void CPageSWPkgWiz4::SetStatus(const wchar_t* status) {
  status_->setText(QString::fromWCharArray(status));
  // Pumping lets the label repaint and lets a Cancel click reach OnQueryCancel during long work.
  PumpWaitingMessages();
}

// Adds to the bar's current value and caps it at 100. From 0, adding 5 and then 95 gives 100; from
// 30, the same steps stop at 100 rather than 130.
void CPageSWPkgWiz4::Advance(int percent) { progress_->setValue(std::min(100, progress_->value() + percent)); }

void CPageSWPkgWiz4::ShowExitOnly() {
  sheet_.SetWizardButtons(tolmira::ui::PSWIZB_FINISH);
  SetButtonText(sheet_, tolmira::ui::ID_WIZFINISH, tr("Exit"));
  // Cancel is disabled, so the finished wizard can be left only by Exit.
  if (QWidget* cancel = tolmira::ui::FindControl(&sheet_, tolmira::ui::IDCANCEL_BUTTON)) cancel->setEnabled(false);
}

int CPageSWPkgWiz4::OnWizardNext() {
  if (created_) return tolmira::ui::kWizardStay;
  // The flag is set before any work, so a second Next, even one received while messages are
  // pumped, returns at once.
  created_ = true;
  sheet_.SetWizardButtons(0);
  // The copy sets the bar to each file's own percent, replacing its value; registration later adds
  // to the bar instead.
  CPackageCopy copy(sheet_, this, [this](int percent) { progress_->setValue(percent); }, cancel_);
  if (sheet_.m_bReplace) {
    SetStatus(kBackingUp);
    // A failed backup stops the step before anything is copied; BackUp has already put back what
    // it moved.
    if (!copy.BackUp(tolmira::time::DateTime::now())) {
      MsgBoxText(kBackupFailedText, this, kBoxWarning);
      return tolmira::ui::kWizardStay;
    }
  }
  SetStatus(kCopying);
  PackageCopyResult result = copy.CopyIn();
  if (result == PackageCopyResult::copied) {
    SetStatus(kAdding);
    if (!RegisterPackage(sheet_, this, [this](int percent) { Advance(percent); })) {
      SetStatus(kCleaningUp);
      // A refused registration removes the copied file and folder, and the result is then reported
      // as a plain copy failure.
      copy.CleanUp();
      result = PackageCopyResult::failed;
    }
  }
  if (result != PackageCopyResult::copied) {
    MsgBoxText(tolmira::text::format(kCopyFailedText, FailureSuffix(result)), this, kBoxWarning);
  }
  ShowExitOnly();
  // On success the bar is forced to 100 and the page stays, so the user leaves with Exit.
  if (result == PackageCopyResult::copied) {
    SetStatus(kDone);
    progress_->setValue(100);
    return tolmira::ui::kWizardStay;
  }
  // The backup is restored only when one was made, that is, when the replace flag is set.
  if (sheet_.m_bReplace) {
    SetStatus(kRestoring);
    if (!copy.Restore()) MsgBoxText(kRestoreFailedText, this, kBoxWarning);
  }
  SetStatus(kError);
  // Every path returns kWizardStay, so this page never moves the wizard on.
  return tolmira::ui::kWizardStay;
}

}  // namespace quillane
