/*
 * Builds the Archive Log Entries dialog, which has a file name with a browse button, a start and
 * an end that are each split into a date picker and a time picker, and a choice of comma or tab.
 * OnInitDialog needs both the component's database and the handle, and it fills the pickers with
 * the first and last log times from the database. OnOK checks the file name, asks before replacing
 * an existing file and passes the name, separator and span to ArchiveLog. The dialog closes only
 * when that call succeeds.
 */
#include "console/dialogs/tools/DlgArchiveLog.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "console/controls/FileDialog.h"
#include "console/controls/MessageBoxes.h"
#include "console/controls/PickedMoment.h"
#include "console/scope/ComponentData.h"
#include "console/util/system/RegistrySettings.h"
#include "platform/fs/files/file_ops.h"
#include "platform/text/format.h"
#include "platform/ui/message_box.h"

namespace quillane {

namespace {

using tolmira::time::DateTime;

constexpr const wchar_t* kNoFileName = L"Please enter a file name.";
constexpr const wchar_t* kReplaceFile = L"The file \"%s\" already exists.  Do you want to replace it?";

// Split a DateTime into the pickers' date and time; the picker time keeps whole seconds, with zero
// milliseconds.
QDate DateOf(const DateTime& when) { return QDate(when.year(), when.month(), when.day()); }
QTime TimeOf(const DateTime& when) { return QTime(when.hour(), when.minute(), when.second()); }

// Creates a date or time edit owned by parent and named for lookup; the time format "hh:mm:ss AP"
// shows a 12-hour clock with AM/PM.
template <typename Picker>
Picker* MakePicker(QWidget* parent, const char* name, const char* format) {
  auto* picker = new Picker(parent);
  picker->setObjectName(name);
  picker->setDisplayFormat(QString::fromLatin1(format));
  return picker;
}

}  // namespace

CDlgArchiveLog::CDlgArchiveLog(DbConnection* database, CComponentData* componentData, QWidget* parent)
    : CConsoleDialog(IDD_ARCHIVE_LOG, "archiveLog", tr("Archive Log Entries"), componentData, kArchiveHelpTopic,
                     parent),
      m_pDatabaseHandle(database) {
  m_fileName = new QLineEdit(this);
  m_fileName->setObjectName("fileName");
  m_fileName->setMinimumWidth(240);
  auto* fileLabel = new QLabel(tr("Archive &File:"), this);
  fileLabel->setBuddy(m_fileName);
  QPushButton* browse = MakeBrowseButton(this, "browse");
  connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });

  m_startDate = MakePicker<QDateEdit>(this, "startDate", "MM/dd/yyyy");
  m_startTime = MakePicker<QTimeEdit>(this, "startTime", "hh:mm:ss AP");
  m_endDate = MakePicker<QDateEdit>(this, "endDate", "MM/dd/yyyy");
  m_endTime = MakePicker<QTimeEdit>(this, "endTime", "hh:mm:ss AP");
  // Only the date pickers get a calendar popup.
  for (QDateEdit* date : {m_startDate, m_endDate}) date->setCalendarPopup(true);

  m_commas = new QRadioButton(tr("&Commas"), this);
  m_commas->setObjectName("commas");
  m_tabs = new QRadioButton(tr("&Tabs"), this);
  m_tabs->setObjectName("tabs");

  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(fileLabel);
  fileRow->addWidget(m_fileName, 1);
  fileRow->addWidget(browse);
  auto* span = new QGridLayout;
  span->addWidget(new QLabel(tr("Start:"), this), 0, 0);
  span->addWidget(m_startDate, 0, 1);
  span->addWidget(m_startTime, 0, 2);
  span->addWidget(new QLabel(tr("End:"), this), 1, 0);
  span->addWidget(m_endDate, 1, 1);
  span->addWidget(m_endTime, 1, 2);
  auto* separator = new QGroupBox(tr("Separator"), this);
  auto* separators = new QHBoxLayout(separator);
  separators->addWidget(m_commas);
  separators->addWidget(m_tabs);
  separators->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fileRow);
  layout->addLayout(span);
  layout->addWidget(separator);
  AddButtonRow(layout);
}

DateTime CDlgArchiveLog::Start() const { return PickedMoment(m_startDate->date(), m_startTime->time()); }
DateTime CDlgArchiveLog::End() const { return PickedMoment(m_endDate->date(), m_endTime->time()); }

bool CDlgArchiveLog::OnInitDialog() {
  // Without the component's database or the handle, initialisation fails with the null-pointer
  // text; OnOK relies on both being present.
  IDatabaseComponent* database = m_pComponentData != nullptr ? m_pComponentData->Database() : nullptr;
  if (database == nullptr || m_pDatabaseHandle == nullptr) {
    MsgBoxText(kNullPointerText, this, kBoxError);
    return false;
  }
  // Commas are the default separator.
  m_commas->setChecked(true);
  DateTime first;
  DateTime last;
  // When the range cannot be read, its error is shown and both ends fall back to a default
  // DateTime, so the dialog still opens.
  if (!database->GetLogTimeRange(m_pDatabaseHandle, &first, &last)) {
    MsgBoxCString(*database->GetLastErrorText(), this, kBoxWarning);
    first = DateTime();
    last = DateTime();
  }
  m_startDate->setDate(DateOf(first));
  m_startTime->setTime(TimeOf(first));
  m_endDate->setDate(DateOf(last));
  m_endTime->setTime(TimeOf(last));
  return true;
}

void CDlgArchiveLog::OnBrowse() {
  CFileDialog dialog(true, L"txt", kArchiveFilter, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, this);
  std::wstring folder;
  // Starts in the folder stored under kLastDBWizDir when that registry value can be read.
  if (RegQueryString(tolmira::registry::HKEY_LOCAL_MACHINE, kProductKey, kLastDBWizDir, folder)) {
    dialog.SetInitialFolder(folder);
  }
  // A cancelled file dialog clears the field rather than keeping the earlier name.
  m_fileName->setText(dialog.DoModal() == tolmira::ui::IDOK ? QString::fromStdWString(dialog.GetPathName())
                                                            : QString());
}

void CDlgArchiveLog::OnOK() {
  const std::wstring fileName = m_fileName->text().toStdWString();
  if (fileName.empty()) {
    MsgBoxText(kNoFileName, this, kBoxWarning);
    return;
  }
  // An existing file is replaced only after Yes; No leaves the dialog open for another name.
  if (tolmira::fs::file_exists(fileName) && !MsgBoxYesNo(tolmira::text::format(kReplaceFile, fileName), this)) return;
  const std::wstring separator = m_commas->isChecked() ? L"," : L"\t";
  const DateTime start = Start();
  const DateTime end = End();
  IDatabaseComponent* database = m_pComponentData->Database();
  // On failure the server's last error is shown and the dialog stays open, so accept is reached
  // only after a successful archive.
  if (!database->ArchiveLog(m_pDatabaseHandle, &fileName, &separator, &start, &end)) {
    MsgBoxCString(*database->GetLastErrorText(), this, kBoxWarning);
    return;
  }
  accept();
}

}  // namespace quillane
