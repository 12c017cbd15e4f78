/*
 * Reschedules a pending update. OnInitDialog fills the client and package names, records the
 * moment the dialog opened, checks the radio button matching the update type, and disables the
 * date and time pickers unless the update is scheduled. Clicking a button re-enables or disables
 * the pickers. On OK, accept turns the checked button into an update type (and a moment for a
 * scheduled update), rejects a moment before the opening time, stores the record, and hands a copy
 * back to the node.
 */
#include "console/packages/DlgEditUpdate.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "console/app/QuillaneApp.h"
#include "console/controls/MessageBoxes.h"
#include "console/controls/PickedMoment.h"
#include "console/dialogs/DialogParts.h"
#include "console/packages/DialogButtons.h"
#include "console/packages/PackageControls.h"
#include "console/tree/Node.h"
#include "platform/ui/control_id.h"

namespace quillane {
namespace {

constexpr const wchar_t* kHelpTopic = L"Update Manager/update_man.htm#Editing_a_Software_Package_Update";
constexpr const wchar_t* kEditUpdateText =
    L"You may change the time you wish this update to occur.  Please be sure to change any complimentary updates "
    L"scheduled to occur after this one.";
constexpr const wchar_t* kPastDateText = L"Updates may only be scheduled for current or future dates.";
constexpr int IDC_DATE_PICKER = 283;
constexpr int IDC_TIME_PICKER = 284;
constexpr int IDC_DATE_LABEL = 286;
constexpr int IDC_TIME_LABEL = 287;
constexpr int IDC_PACKAGE = 292;
constexpr int IDC_CLIENT = 293;
constexpr int IDC_NOW = 321;
constexpr int IDC_SCHEDULED = 322;
constexpr int IDC_NEXT_BOOT = 324;
constexpr int kDialogWidth = 420;

// Returns the same pointer, so it can be used inside the constructor's member initializers.
template <typename Control>
Control* Named(Control* control, const char* name, int id) {
  control->setObjectName(name);
  tolmira::ui::SetControlId(control, id);
  return control;
}

// Built from year through second only, so nothing finer than a second carries over.
QDateTime ToQt(const tolmira::time::DateTime& value) {
  return QDateTime(QDate(value.year(), value.month(), value.day()),
                   QTime(value.hour(), value.minute(), value.second()));
}

}  // namespace

CDlgEditUpdate::CDlgEditUpdate(CNode* node, CComponentData* componentData, QWidget* parent)
    : QDialog(parent),
      timeLabel_(Named(new QLabel(tr("&Time:"), this), "timeLabel", IDC_TIME_LABEL)),
      dateLabel_(Named(new QLabel(tr("&Date:"), this), "dateLabel", IDC_DATE_LABEL)),
      package_(Named(new QLabel(this), "package", IDC_PACKAGE)),
      client_(Named(new QLabel(this), "client", IDC_CLIENT)),
      time_(Named(new QTimeEdit(this), "time", IDC_TIME_PICKER)),
      date_(Named(new QDateEdit(this), "date", IDC_DATE_PICKER)),
      now_(Named(new QRadioButton(tr("No&w"), this), "now", IDC_NOW)),
      nextBoot_(Named(new QRadioButton(tr("The Next Time the Client &Boots (requires client PXE)"), this), "nextBoot",
                      IDC_NEXT_BOOT)),
      scheduled_(Named(new QRadioButton(tr("At a &Specific Date and Time"), this), "scheduled", IDC_SCHEDULED)),
      m_pNode(node),
      m_pComponentData(componentData) {
  setObjectName("editUpdate");
  setWindowTitle(tr("Edit Update"));
  tolmira::ui::SetControlId(this, IDD_EDIT_UPDATE);
  setMinimumWidth(kDialogWidth);
  // 12-hour time with an AM/PM marker.
  time_->setDisplayFormat("hh:mm:ss AP");
  date_->setCalendarPopup(true);
  // The label's mnemonic (&Time, &Date) moves focus to its picker.
  timeLabel_->setBuddy(time_);
  dateLabel_->setBuddy(date_);

  auto* names = new QGridLayout;
  names->addWidget(new QLabel(tr("Client:"), this), 0, 0);
  names->addWidget(client_, 0, 1);
  names->addWidget(new QLabel(tr("Package:"), this), 1, 0);
  names->addWidget(package_, 1, 1);
  names->setColumnStretch(1, 1);

  auto* group = new QGroupBox(tr("Distribution Will Occur"), this);
  group->setObjectName("distribution");
  // The three radio buttons span all four columns, and the date and time pickers share row 3.
  auto* when = new QGridLayout(group);
  when->addWidget(now_, 0, 0, 1, 4);
  when->addWidget(nextBoot_, 1, 0, 1, 4);
  when->addWidget(scheduled_, 2, 0, 1, 4);
  when->addWidget(dateLabel_, 3, 0);
  when->addWidget(date_, 3, 1);
  when->addWidget(timeLabel_, 3, 2);
  when->addWidget(time_, 3, 3);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeText(this, kEditUpdateText));
  layout->addLayout(names);
  layout->addWidget(group);
  layout->addLayout(MakeDialogButtons(this, componentData, kHelpTopic));

  // clicked fires only on user action, not on setChecked, so OnInitDialog sets the pickers' state
  // itself.
  connect(now_, &QRadioButton::clicked, this, [this] { EnablePickers(false); });
  connect(nextBoot_, &QRadioButton::clicked, this, [this] { EnablePickers(false); });
  connect(scheduled_, &QRadioButton::clicked, this, [this] { EnablePickers(true); });
}

void CDlgEditUpdate::EnablePickers(bool enable) {
  // The labels are disabled along with the pickers.
  for (QWidget* control : std::initializer_list<QWidget*>{time_, date_, timeLabel_, dateLabel_}) {
    control->setEnabled(enable);
  }
}

bool CDlgEditUpdate::OnInitDialog() {
  if (!HasDialogObjects(m_pNode, m_pComponentData, true) || m_pNode->m_pUpdateInfo == nullptr) return false;
  const tag_UPDATEINFO& update = *m_pNode->m_pUpdateInfo;
  client_->setText(QString::fromStdWString(update.CLNAME));
  package_->setText(QString::fromStdWString(update.SWPKGNAM));
  // The moment the dialog opened, not the moment OK is pressed, is the lower bound that accept
  // enforces.
  m_openedAt = tolmira::time::DateTime::now();
  // A non-scheduled update shows the opening moment; for example, opened at 14:05 it shows today
  // and 02:05:00 PM.
  const QDateTime shown = ToQt(update.UPDTYPE == UPDATE_SCHEDULED ? update.SCHDATETIME : m_openedAt);
  date_->setDate(shown.date());
  time_->setTime(shown.time());
  switch (update.UPDTYPE) {
    case UPDATE_DEMAND:
      now_->setChecked(true);
      EnablePickers(false);
      break;
    case UPDATE_SCHEDULED:
      scheduled_->setChecked(true);
      break;
    case UPDATE_LOGIN:
      nextBoot_->setChecked(true);
      EnablePickers(false);
      break;
    // The pickers stay enabled, and no button is checked.
    default:
      // A BOOT update checks no button; exclusivity would check one.
      break;
  }
  return true;
}

int CDlgEditUpdate::DoModal() { return OnInitDialog() ? RunModal(*this) : -1; }

void CDlgEditUpdate::accept() {
  tag_UPDATEINFO& update = *m_pNode->m_pUpdateInfo;
  // With no button checked, UPDTYPE is left unchanged and the record is stored as it was.
  if (now_->isChecked()) {
    update.UPDTYPE = UPDATE_DEMAND;
  } else if (nextBoot_->isChecked()) {
    update.UPDTYPE = UPDATE_LOGIN;
  } else if (scheduled_->isChecked()) {
    const tolmira::time::DateTime when = PickedMoment(date_->date(), time_->time());
    // Compared with the opening moment. If the dialog opened at 10:00:00, a pick of 10:00:00 is
    // still accepted at 10:05. A rejected pick leaves the record untouched and the dialog open.
    if (when < m_openedAt) {
      MsgBoxText(kPastDateText, this, kBoxInformation);
      return;
    }
    update.UPDTYPE = UPDATE_SCHEDULED;
    update.SCHDATETIME = when;
  }
  IDatabaseComponent* database = GetQuillaneApp().m_pDatabase;
  // On failure the dialog stays open, though UPDTYPE and SCHDATETIME in the node's record are
  // already changed.
  if (!database->SetPendingUpdate(m_pNode->m_pDatabaseHandle, &update)) {
    MsgBoxCString(*database->GetLastErrorText(), this, kBoxWarning);
    return;
  }
  // `update` refers into the node's current record; the copy keeps the argument valid even if
  // SetUpdateInfo replaces that record.
  const tag_UPDATEINFO stored = update;
  m_pNode->SetUpdateInfo(stored);
  QDialog::accept();
}

}  // namespace quillane
