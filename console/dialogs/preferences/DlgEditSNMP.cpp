/*
 * Edits the SNMP retry count, time-out and Get and Set community strings of the current node's
 * database in one dialog. OnInitDialog copies the PARAMTR record into m_parameters and into the
 * four fields. OnOK lays the field values over a copy of that record and stores it through
 * StoreParameters. When the record cannot be read on opening, the dialog still opens with empty
 * fields, and OnOK reads the record itself before writing.
 */
#include "console/dialogs/preferences/DlgEditSNMP.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "console/controls/MessageBoxes.h"
#include "console/dialogs/preferences/ParameterStore.h"
#include "console/scope/ComponentData.h"
#include "console/tree/Node.h"
#include "platform/text/format.h"

namespace quillane {

namespace {

// The clients' own default communities are "public" (read) and "private" (write).
constexpr const char* kCommunitiesNote =
    "The SNMP read community goes into 'Get Community' and the write community into 'Set Community'. A client's "
    "default read community is 'public' and its default write community is 'private'. Both must match the SNMP "
    "settings of each client.";
constexpr const char* kDefaultsNote =
    "The Get Community and the Set Community text boxes take the same values as the clients, and default values are "
    "the same as the defaults for a client.";
constexpr const char* kImportantNote =
    "It is important that Get and Set Communities are configured the same for all clients. If not, you might "
    "experience long delays and many errors when the Administrator tool communicates with units that have "
    "non-matching Communities.";
// Digits that always make a number of the column.
constexpr int kNumberDigits = 9;
// Background colour of the important note, applied in the constructor through the label's palette.
constexpr QRgb kNoteColour = qRgb(255, 255, 221);

// Makes a translated label that wraps its text to the dialog's width.
QLabel* Note(QWidget* parent, const char* text, const char* name) {
  auto* note = new QLabel(QObject::tr(text), parent);
  note->setObjectName(name);
  note->setWordWrap(true);
  return note;
}

// The buddy ties the label's & mnemonic to the field, so the mnemonic key moves focus to it.
QLabel* Label(QWidget* parent, const QString& text, QWidget* buddy) {
  auto* label = new QLabel(text, parent);
  label->setBuddy(buddy);
  return label;
}

// Nine digits at most keep the value below 1,000,000,000, so toInt never overflows an int. The
// validator lets only digits be typed, and the width fits eleven zeros.
QLineEdit* DigitsField(QWidget* parent, const char* name) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(name);
  field->setMaxLength(kNumberDigits);
  field->setFixedWidth(field->fontMetrics().horizontalAdvance(QString(kNumberDigits + 2, QLatin1Char('0'))));
  field->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), field));
  return field;
}

// There is no validator, so any characters are allowed. Typing and setText both stop at
// kCommunityChars, so a longer text is cut to its first 16 characters.
QLineEdit* CommunityField(QWidget* parent, const char* name) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(name);
  field->setMaxLength(kCommunityChars);
  field->setFixedWidth(field->fontMetrics().horizontalAdvance(QString(kCommunityChars + 4, QLatin1Char('M'))));
  return field;
}

}  // namespace

CDlgEditSNMP::CDlgEditSNMP(CComponentData* componentData, QWidget* parent)
    : CConsoleDialog(IDD_EDIT_SNMP, "editSNMP", tr("SNMP Settings"), componentData, kSNMPHelpTopic, parent) {
  QLabel* important = Note(this, kImportantNote, "importantNote");
  // autoFillBackground is needed for the palette's Window colour to be painted behind the label.
  important->setAutoFillBackground(true);
  QPalette yellow = important->palette();
  yellow.setColor(QPalette::Window, QColor(kNoteColour));
  important->setPalette(yellow);
  important->setMargin(4);

  m_retries = DigitsField(this, "retries");
  m_timeout = DigitsField(this, "timeout");
  m_getCommunity = CommunityField(this, "getCommunity");
  m_setCommunity = CommunityField(this, "setCommunity");

  auto* timeoutRow = new QHBoxLayout;
  timeoutRow->addWidget(m_timeout);
  auto* seconds = new QLabel(tr("Seconds"), this);
  seconds->setObjectName("seconds");
  timeoutRow->addWidget(seconds);
  timeoutRow->addStretch();
  auto* fields = new QFormLayout;
  fields->addRow(Label(this, tr("Number of &retries:"), m_retries), m_retries);
  // The time-out row carries its "Seconds" unit beside the field.
  fields->addRow(Label(this, tr("&Timeout:"), m_timeout), timeoutRow);
  fields->addRow(Label(this, tr("&Get Community:"), m_getCommunity), m_getCommunity);
  fields->addRow(Label(this, tr("&Set Community:"), m_setCommunity), m_setCommunity);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Note(this, kCommunitiesNote, "communitiesNote"));
  layout->addWidget(Note(this, kDefaultsNote, "defaultsNote"));
  layout->addWidget(important);
  layout->addLayout(fields);
  AddButtonRow(layout);
  setMinimumWidth(420);
}

bool CDlgEditSNMP::OnInitDialog() {
  // Each pointer is checked before use; any missing one shows the null-pointer error and the
  // dialog does not open.
  const CNode* current = m_pComponentData != nullptr ? m_pComponentData->GetCurrentNode() : nullptr;
  IDatabaseComponent* database = m_pComponentData != nullptr ? m_pComponentData->Database() : nullptr;
  if (database == nullptr || current == nullptr || current->m_pDatabaseHandle == nullptr) {
    MsgBoxText(kNullPointerText, this, kBoxError);
    return false;
  }
  // The handle is kept for OnOK, which does not look up the current node again.
  m_pDatabaseHandle = current->m_pDatabaseHandle;
  PARAMTRINFO* read = nullptr;
  if (!database->GetParameters(m_pDatabaseHandle, &read) || read == nullptr) {
    MsgBoxCString(*database->GetLastErrorText(), this, kBoxWarning);
    // A failed read still opens the dialog: the warning is shown, the fields stay empty and
    // m_parameters stays unset.
    return true;
  }
  // The whole record is kept so OnOK can write back every column it does not edit.
  m_parameters = *read;
  m_retries->setText(QString::fromStdWString(tolmira::text::format(L"%i", read->SNMPQRYRTRY)));
  m_timeout->setText(QString::fromStdWString(tolmira::text::format(L"%i", read->SNMPQRYTIMEOUT)));
  m_setCommunity->setText(QString::fromStdWString(read->SNMPSETCMNT));
  m_getCommunity->setText(QString::fromStdWString(read->SNMPGETCMNT));
  return true;
}

void CDlgEditSNMP::OnOK() {
  IDatabaseComponent* database = m_pComponentData->Database();
  if (!m_parameters) {
    // Nothing was read on opening: the other columns are read now, so that
    // they are written back as they are.
    PARAMTRINFO* read = nullptr;
    if (!database->GetParameters(m_pDatabaseHandle, &read) || read == nullptr) {
      MsgBoxCString(*database->GetLastErrorText(), this, kBoxWarning);
      return;
    }
    m_parameters = *read;
  }
  // A copy is changed rather than m_parameters itself, so after a refused store the record read on
  // opening is intact for another OK.
  PARAMTRINFO parameters = *m_parameters;
  // An empty field gives 0; no range is checked.
  parameters.SNMPQRYRTRY = m_retries->text().toInt();
  parameters.SNMPQRYTIMEOUT = m_timeout->text().toInt();
  parameters.SNMPSETCMNT = m_setCommunity->text().toStdWString();
  parameters.SNMPGETCMNT = m_getCommunity->text().toStdWString();
  // The dialog closes only when both the record write and the RefreshParameters command succeed.
  if (StoreParameters(*database, m_pDatabaseHandle, parameters, this)) accept();
}

}  // namespace quillane
