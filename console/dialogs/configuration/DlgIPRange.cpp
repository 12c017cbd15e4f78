/*
 * Collects one IP range for a node and stores it in the node's range file. The start address is
 * typed into four octet fields. The finish shows the first three octets read-only, copied from the
 * start as they are typed, and takes only its last octet. Handlers clamp octets and move the
 * focus, and an event filter turns separator and arrow keys into hops between the start fields. On
 * OK, accept reads the file, refuses duplicates and out-of-bound last octets, replaces the range
 * being edited and writes the file back, closing only when the write succeeds.
 */
#include "console/dialogs/configuration/DlgIPRange.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>
#include <list>

#include "console/controls/MessageBoxes.h"
#include "console/dialogs/configuration/DialogButtons.h"
#include "console/scope/ComponentData.h"
#include "console/scope/shares/IPRangeList.h"
#include "console/tree/Node.h"
#include "console/tree/NodeTypes.h"
#include "platform/text/format.h"
#include "platform/ui/control_id.h"

namespace quillane {
namespace {

constexpr const wchar_t* kHelpTopic = L"Configuration Manager/Configuring_IP_Ranges.htm";
constexpr const wchar_t* kCaption = L"Set IP Range";
constexpr const wchar_t* kNote = L"Please enter a range of IP addresses for the clients you wish to discover.";
constexpr const wchar_t* kWarning =
    L"WARNING:   Make sure that you have defined a subnet for the IP ranges entered above.  You can check or set the "
    L"subnet by going to the Subnets node under Configuration Manager.";
constexpr const wchar_t* kExistsText = L"IP Range : %s - %s exists. Please reenter a new one.";
constexpr const wchar_t* kStartBoundText =
    L"The last number in the Start IP Range field ( %s ) must be a value from 1 to 254.";
constexpr const wchar_t* kFinishBoundText =
    L"The last number in the Finish IP Range field ( %s ) must be a value from 1 to 254.";
constexpr const wchar_t* kFinishBelowText = L"The finish IP address has to be higher than the start IP address.";

QLineEdit* MakeOctetField(const QString& name, QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(name);
  // The validator admits up to three digits, 0 to 999. Values above 255 are not rejected here; the
  // change and leave handlers clamp them.
  field->setValidator(new QIntValidator(0, 999, field));
  field->setMaxLength(3);
  field->setFixedWidth(44);
  field->setAlignment(Qt::AlignRight);
  return field;
}

QHBoxLayout* AddressRow(const std::array<QLineEdit*, 4>& octets, QWidget* parent) {
  auto* row = new QHBoxLayout;
  for (std::size_t index = 0; index < octets.size(); ++index) {
    if (index > 0) row->addWidget(new QLabel(QStringLiteral("."), parent));
    row->addWidget(octets[index]);
  }
  row->addStretch();
  return row;
}

}  // namespace

CDlgIPRange::CDlgIPRange(CNode* node, CComponentData* componentData, QWidget* parent)
    : QDialog(parent), node_(node), componentData_(componentData) {
  setObjectName("ipRange");
  tolmira::ui::SetControlId(this, IDD_IP_RANGE);
  setWindowTitle(QString::fromWCharArray(kCaption));
  for (int index = 0; index < 4; ++index) {
    start_[index] = MakeOctetField(QStringLiteral("start%1").arg(index + 1), this);
    finish_[index] = MakeOctetField(QStringLiteral("finish%1").arg(index + 1), this);
    start_[index]->setText(QStringLiteral("0"));
    finish_[index]->setText(QStringLiteral("0"));
    start_[index]->installEventFilter(this);
    // The finish's first three octets only mirror the start's, so the user edits just the finish's
    // last octet, which is why the Finish label's buddy is finish_[3].
    if (index < 3) finish_[index]->setReadOnly(true);
    connect(start_[index], &QLineEdit::textEdited, this, [this, index] { OnStartChanged(index); });
    connect(start_[index], &QLineEdit::editingFinished, this, [this, index] { OnStartLeft(index); });
  }
  finish_[3]->setText(QStringLiteral("1"));
  connect(finish_[3], &QLineEdit::textEdited, this, &CDlgIPRange::OnFinishChanged);
  connect(finish_[3], &QLineEdit::editingFinished, this, &CDlgIPRange::OnFinishChanged);

  auto* note = new QLabel(QString::fromWCharArray(kNote), this);
  note->setObjectName("note");
  note->setWordWrap(true);
  auto* fields = new QGridLayout;
  auto* startLabel = new QLabel(tr("&Start:"), this);
  startLabel->setBuddy(start_[0]);
  auto* finishLabel = new QLabel(tr("&Finish:"), this);
  finishLabel->setBuddy(finish_[3]);
  fields->addWidget(startLabel, 0, 0);
  fields->addLayout(AddressRow(start_, this), 0, 1);
  fields->addWidget(finishLabel, 1, 0);
  fields->addLayout(AddressRow(finish_, this), 1, 1);

  auto* icon = new QLabel(this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
  auto* warning = new QLabel(QString::fromWCharArray(kWarning), this);
  warning->setObjectName("warning");
  warning->setWordWrap(true);
  auto* warningBox = new QWidget(this);
  warningBox->setAutoFillBackground(true);
  QPalette yellow = warningBox->palette();
  yellow.setColor(QPalette::Window, QColor(255, 255, 221));
  warningBox->setPalette(yellow);
  auto* warningRow = new QHBoxLayout(warningBox);
  warningRow->addWidget(icon, 0, Qt::AlignTop);
  warningRow->addWidget(warning, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(note);
  layout->addLayout(fields);
  layout->addWidget(warningBox);
  layout->addWidget(MakeDialogButtons(*this, componentData_, kHelpTopic));
  setFixedWidth(400);
}

int CDlgIPRange::DoModal() {
  if (!OnInitDialog()) return IDCANCEL;
  return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

bool CDlgIPRange::OnInitDialog() {
  if (componentData_ == nullptr || componentData_->Database() == nullptr || node_ == nullptr) {
    MsgBoxText(kNullPointerText, this, kBoxError);
    return false;
  }
  // A new range keeps the defaults. Editing needs both the IP-range node type and its record, and
  // it sets edit_ so that accept replaces that record's range.
  if (node_->m_nNodeType == NODETYPE_IP_RANGE && node_->m_pIPRangeInfo) {
    edit_ = true;
    const IPOctets start = ParseOctets(node_->m_pIPRangeInfo->StartAddress);
    const IPOctets finish = ParseOctets(node_->m_pIPRangeInfo->EndAddress);
    for (int index = 0; index < 4; ++index) {
      start_[index]->setText(QString::number(start.octet[index]));
      finish_[index]->setText(QString::number(finish.octet[index]));
    }
    FocusField(start_[0]);
  }
  return true;
}

// An empty field or text that does not parse counts as 0.
int CDlgIPRange::Octet(const QLineEdit* field) const { return field->text().toInt(); }

void CDlgIPRange::FocusField(QLineEdit* field) {
  field->setFocus();
  field->selectAll();
}

void CDlgIPRange::OnStartChanged(int index) {
  if (updating_) return;
  updating_ = true;
  QLineEdit* start = start_[index];
  QLineEdit* finish = finish_[index];
  // For the first three octets, a value over 255 becomes 255 and the finish mirror copies it. A
  // third digit moves the focus on: typing 192 in start1 puts the focus in start2 with its text
  // selected.
  if (index < 3) {
    if (Octet(start) > 255) start->setText(QStringLiteral("255"));
    finish->setText(start->text());
    if (start->text().size() == 3) FocusField(start_[index + 1]);
  } else if (Octet(start) < 0) {
    start->setText(QStringLiteral("0"));
    finish->setText(QStringLiteral("1"));
  } else if (Octet(finish) <= Octet(start)) {
    const int value = Octet(start);
    finish->setText(QString::number(value < 255 ? value + 1 : value));
  }
  updating_ = false;
}

// Leaving an empty start field writes 0. Only the last octet is clamped here, because
// OnStartChanged clamps the other three as they are typed.
void CDlgIPRange::OnStartLeft(int index) {
  QLineEdit* start = start_[index];
  if (start->text().isEmpty()) start->setText(QStringLiteral("0"));
  if (index == 3 && Octet(start) > 255) start->setText(QStringLiteral("255"));
}

void CDlgIPRange::OnFinishChanged() {
  if (Octet(finish_[3]) > 255) finish_[3]->setText(QStringLiteral("255"));
}

bool CDlgIPRange::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const auto at = std::find(start_.begin(), start_.end(), watched);
  if (at == start_.end()) return QDialog::eventFilter(watched, event);
  const auto index = static_cast<std::size_t>(at - start_.begin());
  const int key = static_cast<QKeyEvent*>(event)->key();
  const bool next = key == Qt::Key_Period || key == Qt::Key_Delete || key == Qt::Key_Right || key == Qt::Key_Down;
  const bool previous = key == Qt::Key_Left || key == Qt::Key_Up;
  if (!next && !previous) return QDialog::eventFilter(watched, event);
  if (next && index + 1 < start_.size()) {
    FocusField(start_[index + 1]);
  } else if (previous && index > 0) {
    FocusField(start_[index - 1]);
  } else if (key != Qt::Key_Period && key != Qt::Key_Delete) {
    FocusField(start_[index]);
  }
  return true;
}

tag_IPRANGEINFO CDlgIPRange::EnteredRange() const {
  // Each side is built from the parsed octets, so leading zeros and empty fields become plain
  // numbers: 010 gives 10, and an empty field gives 0.
  const auto dotted = [this](const std::array<QLineEdit*, 4>& octets) {
    return tolmira::text::format(L"%i.%i.%i.%i", Octet(octets[0]), Octet(octets[1]), Octet(octets[2]),
                                 Octet(octets[3]));
  };
  return {dotted(start_), dotted(finish_)};
}

void CDlgIPRange::accept() {
  std::list<tag_IPRANGEINFO> ranges;
  // Nothing is stored unless the current file can be read.
  if (!componentData_->ReadIPRangeFile(node_, kIPRangesFileName, ranges)) return;
  const tag_IPRANGEINFO entered = EnteredRange();
  // An edit that leaves the range unchanged closes the dialog without writing the file.
  if (edit_ && SameIPRange(entered, *node_->m_pIPRangeInfo)) return QDialog::accept();
  // Every range in the file is compared, so an edit that matches some other existing range is
  // refused as well.
  for (const tag_IPRANGEINFO& range : ranges) {
    if (SameIPRange(range, entered)) {
      MsgBoxText(tolmira::text::format(kExistsText, range.StartAddress, range.EndAddress), this, kBoxWarning);
      return FocusField(start_[0]);
    }
  }
  if (edit_) {
    // The original range is dropped so that the entered one replaces it instead of being added
    // beside it.
    ranges.remove_if([this](const tag_IPRANGEINFO& range) { return SameIPRange(range, *node_->m_pIPRangeInfo); });
  }
  const int first = Octet(start_[3]);
  const int last = Octet(finish_[3]);
  if (first < kFirstHostOctet || first > kLastHostOctet) {
    MsgBoxText(tolmira::text::format(kStartBoundText, entered.StartAddress), this, kBoxWarning);
    return FocusField(start_[3]);
  }
  if (last < kFirstHostOctet || last > kLastHostOctet) {
    MsgBoxText(tolmira::text::format(kFinishBoundText, entered.EndAddress), this, kBoxWarning);
    return FocusField(finish_[3]);
  }
  if (last < first) {
    MsgBoxText(kFinishBelowText, this, kBoxError);
    return FocusField(finish_[3]);
  }
  // The list is changed only in memory; if WriteIPRangeFile fails, the dialog stays open.
  InsertIPRange(ranges, entered);
  if (componentData_->WriteIPRangeFile(node_, kIPRangesFileName, ranges)) QDialog::accept();
}

}  // namespace quillane
