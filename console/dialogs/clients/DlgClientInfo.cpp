/*
 * Change Client Information dialog. It edits a client's name, location, contact and three custom
 * fields, and reads the reboot choice. The constructor fills the edits from client_. A note under
 * the reboot box follows its state. accept() checks the name, then writes every edit back into
 * client_ and records the reboot choice. DoModal first checks that the scope object and the
 * application's database exist.
 */
#include "console/dialogs/clients/DlgClientInfo.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "console/dialogs/DialogParts.h"
#include "console/dialogs/InvalidEntry.h"
#include "platform/ui/control_id.h"
#include "platform/ui/message_box.h"

namespace quillane {
namespace {

constexpr const wchar_t* kRebootNote = L"Note: The User will not be prompted before the reboot occurs";
constexpr const wchar_t* kNoRebootNote = L"WARNING: Changes will not occur until the client reboots";
constexpr const wchar_t* kEnterMachineNameText = L"Please enter a name for the machine.";
// Control ids and object names of the three custom edits, indexed in parallel with customEdits_
// and the CUSTOM1..3 fields.
constexpr int kCustomIds[] = {229, 230, 231};
constexpr const char* kCustomNames[] = {"custom1", "custom2", "custom3"};

std::wstring Trimmed(const std::wstring& text) {
  // Strips spaces and tabs at both ends: "  PC1 " gives "PC1", and text that is all blanks gives
  // an empty string.
  const auto first = text.find_first_not_of(L" \t");
  if (first == std::wstring::npos) return {};
  return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

}  // namespace

CDlgClientInfo::CDlgClientInfo(CLIENTINFO& client, CComponentData* scope, QWidget* parent)
    : QDialog(parent), client_(client), scope_(scope) {
  setObjectName("clientInfo");
  tolmira::ui::SetControlId(this, IDD_CLIENT_INFO);
  setWindowTitle(tr("Change Client Information"));
  // The computer name is limited to 15 characters; the other edits allow 128.
  nameEdit_ = MakeEdit(this, "name", 226, 15);
  locationEdit_ = MakeEdit(this, "location", 227, 128);
  contactEdit_ = MakeEdit(this, "contact", 228, 128);
  nameEdit_->setText(QString::fromStdWString(client_.CLNAME));
  locationEdit_->setText(QString::fromStdWString(client_.LOCATION));
  contactEdit_->setText(QString::fromStdWString(client_.CONTACT));
  const std::array<const std::wstring*, 3> customs = {&client_.CUSTOM1, &client_.CUSTOM2, &client_.CUSTOM3};
  auto* form = new QFormLayout;
  form->addRow(tr("&Computer name:"), nameEdit_);
  form->addRow(tr("&Location:"), locationEdit_);
  form->addRow(tr("C&ontact:"), contactEdit_);
  for (std::size_t i = 0; i < customEdits_.size(); ++i) {
    customEdits_[i] = MakeEdit(this, kCustomNames[i], kCustomIds[i], 128);
    customEdits_[i]->setText(QString::fromStdWString(*customs[i]));
    form->addRow(tr("Custom %1:").arg(i + 1), customEdits_[i]);
  }
  rebootBox_ = new QCheckBox(tr("Reboot client immediately upon change"), this);
  rebootBox_->setObjectName("rebootNow");
  tolmira::ui::SetControlId(rebootBox_, IDC_REBOOT_NOW);
  // Rebooting is checked by default, so the first note shown is the reboot note.
  rebootBox_->setChecked(true);
  note_ = new QLabel(this);
  note_->setObjectName("note");
  note_->setWordWrap(true);
  note_->setAutoFillBackground(true);
  tolmira::ui::SetControlId(note_, IDC_REBOOT_NOTE);
  // clicked fires only on user clicks, so the constructor calls ShowNote itself once for the
  // starting state.
  connect(rebootBox_, &QCheckBox::clicked, this, [this] { ShowNote(); });
  ShowNote();

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(rebootBox_);
  layout->addWidget(note_);
  layout->addLayout(MakeDialogButtons(this, scope_, L"Client Manager/Change_Client_Information.htm"));
  // Fixed width of 400 pixels, with the height the layout needs.
  resize(400, sizeHint().height());
}

std::wstring CDlgClientInfo::NoteText() const { return note_->text().toStdWString(); }

void CDlgClientInfo::ShowNote() {
  const bool reboot = rebootBox_->isChecked();
  note_->setText(QString::fromWCharArray(reboot ? kRebootNote : kNoRebootNote));
  // The dialog's own palette is copied each time, so turning reboot back on restores the normal
  // background.
  QPalette colours = palette();
  // Pale yellow background only while the warning that changes wait for a reboot is shown.
  if (!reboot) colours.setColor(QPalette::Window, QColor(255, 255, 221));
  note_->setPalette(colours);
}

int CDlgClientInfo::DoModal() {
  // A missing scope or database shows the error box and returns IDCANCEL without the dialog ever
  // appearing.
  if (!CheckDialogObjects(scope_)) return tolmira::ui::IDCANCEL;
  return exec() == QDialog::Accepted ? tolmira::ui::IDOK : tolmira::ui::IDCANCEL;
}

void CDlgClientInfo::accept() {
  const std::wstring name = Trimmed(nameEdit_->text().toStdWString());
  // A blank or all-space name refuses OK and the dialog stays open with the focus on the name
  // edit.
  if (name.empty()) return RefuseField(kEnterMachineNameText, nameEdit_);
  // The trimmed name is stored; the other fields are stored exactly as typed.
  client_.CLNAME = name;
  client_.LOCATION = locationEdit_->text().toStdWString();
  client_.CONTACT = contactEdit_->text().toStdWString();
  const std::array<std::wstring*, 3> customs = {&client_.CUSTOM1, &client_.CUSTOM2, &client_.CUSTOM3};
  for (std::size_t i = 0; i < customs.size(); ++i) *customs[i] = customEdits_[i]->text().toStdWString();
  // Kept for the caller, which reads the reboot choice after OK.
  reboot_ = rebootBox_->isChecked();
  QDialog::accept();
}

}  // namespace quillane
