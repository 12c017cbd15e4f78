/*
 * Edits two stored parameters in a dialog: whether default client configurations are used, and
 * whether a changed client is re-imaged at once or at a chosen time of day. exec runs OnInitDialog
 * first, which reads the parameters record and fills the check box, radio buttons and time field;
 * if that read fails the dialog is rejected without being shown. accept reads the record again,
 * changes only the fields this dialog owns, writes it back and queues a RefreshParameters command,
 * and closes only when both steps succeed.
 */
#include "console/defaults/DlgEditDefaultSWPrefs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "console/dialogs/DialogParts.h"
#include "console/controls/MessageBoxes.h"
#include "console/scope/ComponentData.h"

namespace quillane {
namespace {

constexpr const wchar_t* kPurposeText =
    L"Default Client Configurations prevent changes to the operating system, software, and settings on a client.  "
    L"If a change in a client’s configuration is detected, the client is automatically re-imaged to its default "
    L"client configuration.";
constexpr const wchar_t* kDisableText =
    L"You may disable the use of Default Configurations without deleting any configurations by unchecking the box "
    L"below.";
// The action of the command that accept queues after the parameters are written.
constexpr const wchar_t* kRefreshParameters = L"RefreshParameters";

}  // namespace

CDlgEditDefaultSWPrefs::CDlgEditDefaultSWPrefs(DbConnection* db, CComponentData* data, QWidget* parent)
    : QDialog(parent), db_(db), data_(data) {
  setObjectName("CDlgEditDefaultSWPrefs");
  setWindowTitle("Default Client Configuration Preferences");
  auto* purpose = new QLabel(QString::fromWCharArray(kPurposeText), this);
  purpose->setWordWrap(true);
  auto* disable = new QLabel(QString::fromWCharArray(kDisableText), this);
  disable->setWordWrap(true);
  activate_ = new QCheckBox("&Activate the use of Default Client Configurations", this);
  activate_->setObjectName("activate");
  immediately_ = new QRadioButton("&Immediately (as soon as a client change is detected)", this);
  immediately_->setObjectName("immediately");
  atTime_ = new QRadioButton("At a &specific time (e.g. at 2 AM to reduce network traffic)", this);
  atTime_->setObjectName("atTime");
  timeLabel_ = new QLabel("&Time:", this);
  time_ = new QTimeEdit(this);
  time_->setObjectName("time");
  time_->setDisplayFormat("h:mm AP");
  timeLabel_->setBuddy(time_);
  // toggled fires on immediately_ both when it is checked and when atTime_ takes the check from
  // it, so this one connection covers either choice.
  connect(immediately_, &QRadioButton::toggled, this, [this] { UpdateTimeControls(); });

  auto* buttons = MakeDialogButtons(this, data_, L"Configuration Manager/Preferences/Default_Client_Software_Preferences.htm");
  auto* timeRow = new QHBoxLayout;
  timeRow->addSpacing(24);
  timeRow->addWidget(timeLabel_);
  timeRow->addWidget(time_);
  timeRow->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(purpose);
  layout->addWidget(disable);
  layout->addWidget(activate_);
  layout->addWidget(immediately_);
  layout->addWidget(atTime_);
  layout->addLayout(timeRow);
  layout->addLayout(buttons);
}

void CDlgEditDefaultSWPrefs::UpdateTimeControls() {
  const bool atTime = !immediately_->isChecked();
  timeLabel_->setEnabled(atTime);
  time_->setEnabled(atTime);
}

bool CDlgEditDefaultSWPrefs::OnInitDialog() {
  IDatabaseComponent* database = data_ != nullptr ? data_->Database() : nullptr;
  if (database == nullptr) return false;
  PARAMTRINFO* parameters = nullptr;
  if (!database->GetParameters(db_, &parameters) || parameters == nullptr) {
    MsgBoxText(*database->GetLastErrorText(), this, kBoxWarning);
    return false;
  }
  activate_->setChecked(parameters->DEFIMAGE != FALSE);
  (parameters->IMMDRECONCILE ? immediately_ : atTime_)->setChecked(true);
  const tolmira::time::DateTime& when = parameters->RECONCILETIME;
  // An invalid stored time leaves the field at its default time.
  if (when.is_valid()) time_->setTime(QTime(when.hour(), when.minute()));
  // Called directly because setChecked emits no toggled when immediately_ already had that state.
  UpdateTimeControls();
  return true;
}

int CDlgEditDefaultSWPrefs::exec() { return OnInitDialog() ? QDialog::exec() : QDialog::Rejected; }

void CDlgEditDefaultSWPrefs::accept() {
  IDatabaseComponent* database = data_ != nullptr ? data_->Database() : nullptr;
  if (database == nullptr) return;
  PARAMTRINFO* stored = nullptr;
  if (!database->GetParameters(db_, &stored) || stored == nullptr) {
    MsgBoxText(*database->GetLastErrorText(), this, kBoxWarning);
    return;
  }
  // Working on a copy of the stored record keeps every parameter this dialog does not show
  // unchanged when the record is written back.
  PARAMTRINFO parameters = *stored;
  parameters.DEFIMAGE = activate_->isChecked() ? TRUE : FALSE;
  parameters.IMMDRECONCILE = immediately_->isChecked() ? TRUE : FALSE;
  // With Immediately chosen, RECONCILETIME keeps its stored value.
  if (!immediately_->isChecked()) {
    const QTime chosen = time_->time();
    // Only the hour and minute come from the field; the date part is a fixed value.
    parameters.RECONCILETIME = tolmira::time::DateTime(1899, 12, 30, chosen.hour(), chosen.minute());
  }
  COMMANDINFO refresh;
  refresh.ACTION = kRefreshParameters;
  // The command is queued only after SetParameters succeeds. If either step fails, the dialog
  // stays open and shows the last-error text.
  if (!database->SetParameters(db_, &parameters) || !database->AddCommand(db_, &refresh)) {
    MsgBoxText(*database->GetLastErrorText(), this, kBoxWarning);
    return;
  }
  QDialog::accept();
}

}  // namespace quillane
