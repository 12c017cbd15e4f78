/*
 * Edits one preference item's value in a modal dialog and writes it back into the PARAMTR record.
 * OnInitDialog picks the form from the node type: Enable / Disable radio buttons for the
 * import-polling type, otherwise a digits field with spin buttons and a unit. Both forms are
 * filled from the item's preference record. On OK, ReadValue turns the controls into one checked
 * integer. OnOK then copies the current PARAMTR record, changes only the column that
 * PreferenceField picks for the type and hands the copy to StoreParameters.
 */
#include "console/dialogs/preferences/DlgEditPrefs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "console/controls/MessageBoxes.h"
#include "console/controls/SpinButtonCtrl.h"
#include "console/dialogs/preferences/ParameterStore.h"
#include "console/scope/ComponentData.h"
#include "console/scope/populate/PreferenceItems.h"
#include "console/tree/Node.h"
#include "platform/text/format.h"

namespace quillane {

namespace {

constexpr const wchar_t* kOnOffPrompt = L"You may enable or disable '%s'";
constexpr const wchar_t* kNumberPrompt = L"Please enter a new value for '%s':";
constexpr const wchar_t* kOutOfRange = L"Please enter a number between %u and %u.";
// The preference items carry their unit in this column.
constexpr int kUnitColumn = 2;

}  // namespace

CDlgEditPrefs::CDlgEditPrefs(CNode* item, CComponentData* componentData, QWidget* parent)
    : CConsoleDialog(IDD_EDIT_PREFS, "editPrefs", tr("Edit Preference"), componentData, kPreferencesHelpTopic, parent),
      m_pNode(item) {
  // A null item leaves m_pPreference null and the type 0, so OnInitDialog later refuses to open
  // the dialog.
  if (item != nullptr) {
    m_pPreference = item->m_pPreferenceInfo.get();
    m_nType = item->m_nNodeType;
  }
  m_prompt = new QLabel(this);
  m_prompt->setObjectName("prompt");
  m_valueLabel = new QLabel(tr("&Value:"), this);
  m_valueLabel->setObjectName("valueLabel");
  m_value = new QLineEdit(this);
  m_value->setObjectName("value");
  // At most five digit characters; the width fits seven zeros plus a small margin.
  m_value->setMaxLength(static_cast<int>(kPreferenceValueChars));
  m_value->setFixedWidth(m_value->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 8);
  // Only digits can be typed, so a minus sign never gets in by the keyboard.
  m_value->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), m_value));
  m_valueLabel->setBuddy(m_value);
  m_spin = new CSpinButtonCtrl(m_value, this);
  m_spin->setObjectName("spin");
  m_unit = new QLabel(this);
  m_unit->setObjectName("unit");
  m_enable = new QRadioButton(tr("Enable"), this);
  m_enable->setObjectName("enable");
  m_disable = new QRadioButton(tr("Disable"), this);
  m_disable->setObjectName("disable");
  m_enableCheck = new QCheckBox(tr("Enable"), this);
  m_enableCheck->setObjectName("enableCheck");
  m_enableCheck->setVisible(false);

  auto* valueRow = new QHBoxLayout;
  valueRow->addWidget(m_valueLabel);
  valueRow->addWidget(m_value);
  valueRow->addWidget(m_spin);
  valueRow->addWidget(m_unit);
  valueRow->addStretch();
  auto* choiceRow = new QHBoxLayout;
  choiceRow->addWidget(m_enable);
  choiceRow->addWidget(m_disable);
  choiceRow->addWidget(m_enableCheck);
  choiceRow->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_prompt);
  layout->addLayout(valueRow);
  layout->addLayout(choiceRow);
  AddButtonRow(layout);
}

std::wstring CDlgEditPrefs::PromptText() const { return m_prompt->text().toStdWString(); }

bool CDlgEditPrefs::IsOnOff() const { return m_nType == kPreferenceImportPolling; }

bool CDlgEditPrefs::OnInitDialog() {
  // Any missing pointer shows the null-pointer error and returns false, so the dialog does not
  // open.
  if (m_pComponentData == nullptr || m_pComponentData->Database() == nullptr || m_pNode == nullptr ||
      m_pNode->m_pDatabaseHandle == nullptr || m_pPreference == nullptr) {
    MsgBoxText(kNullPointerText, this, kBoxError);
    return false;
  }
  m_strName = m_pNode->m_szName;
  m_nMinimum = m_pPreference->minimum;
  m_nMaximum = m_pPreference->maximum;
  if (IsOnOff()) {
    (m_pPreference->value == 1 ? m_enable : m_disable)->setChecked(true);
    for (QWidget* control : {static_cast<QWidget*>(m_value), static_cast<QWidget*>(m_valueLabel),
                             static_cast<QWidget*>(m_unit), static_cast<QWidget*>(m_spin),
                             static_cast<QWidget*>(m_enableCheck)}) {
      control->setVisible(false);
    }
    m_valueLabel->setEnabled(false);
    m_prompt->setText(QString::fromStdWString(tolmira::text::format(kOnOffPrompt, m_strName)));
  } else {
    m_enable->setVisible(false);
    m_disable->setVisible(false);
    const int divisor = m_pPreference->divisor;
    // Some records keep the value in smaller units. With a divisor of 1000, a stored 1500 shows as
    // 1, because the integer division drops the remainder. A divisor of 0 shows the value as
    // stored.
    const int shown = divisor != 0 ? m_pPreference->value / divisor : m_pPreference->value;
    m_value->setText(QString::fromStdWString(tolmira::text::format(L"%i", shown)));
    m_spin->SetRange(m_nMinimum, m_nMaximum);
    m_unit->setText(QString::fromStdWString(m_pNode->GetColumnText(kUnitColumn)));
    m_prompt->setText(QString::fromStdWString(tolmira::text::format(kNumberPrompt, m_strName)));
  }
  // Shrinks the dialog to the controls left visible for this type.
  adjustSize();
  return true;
}

bool CDlgEditPrefs::ReadValue(int& value) {
  // For on/off items the Enable button alone decides the value, so no range check applies.
  if (IsOnOff()) {
    value = m_enable->isChecked() ? 1 : 0;
    return true;
  }
  // The field takes only digits as they are typed, but a text set another
  // way (through the accessibility interface) is checked here: one that is
  // not digits is refused as a number out of range is. An empty field
  // counts as 0.
  value = m_value->text().toInt();
  // With limits 0 to 300, the text "abc" gives 0 but fails the validator, so it is refused. An
  // empty field passes the validator and gives 0, which is accepted for a minimum of 0 but refused
  // for a minimum of 1. The limits are printed as unsigned numbers.
  if (!m_value->hasAcceptableInput() || value < m_nMinimum || value > m_nMaximum) {
    MsgBoxText(tolmira::text::format(kOutOfRange, static_cast<unsigned>(m_nMinimum), static_cast<unsigned>(m_nMaximum)),
               this, kBoxWarning);
    return false;
  }
  return true;
}

void CDlgEditPrefs::OnOK() {
  int value = 0;
  if (!ReadValue(value)) return;
  IDatabaseComponent* database = m_pComponentData->Database();
  // A member pointer selects the PARAMTR column for this type; a null one is reported with the
  // null-pointer message.
  std::int32_t PARAMTRINFO::*field = PreferenceField(m_nType);
  if (database == nullptr || field == nullptr) {
    MsgBoxText(kNullPointerText, this, kBoxError);
    return;
  }
  PARAMTRINFO* read = nullptr;
  if (!database->GetParameters(m_pNode->m_pDatabaseHandle, &read) || read == nullptr) {
    MsgBoxCString(*database->GetLastErrorText(), this, kBoxWarning);
    return;
  }
  // The whole current record is copied so that every other column is written back unchanged. The
  // entered value is then scaled by the divisor, so entering 1 with a divisor of 1000 stores 1000.
  PARAMTRINFO parameters = *read;
  // The polling intervals are edited in seconds and stored in milliseconds.
  parameters.*field = m_pPreference->divisor != 0 ? value * m_pPreference->divisor : value;
  // Accepts only when both the write and the RefreshParameters command succeed; otherwise
  // StoreParameters has already shown the warning and the dialog stays open.
  if (StoreParameters(*database, m_pNode->m_pDatabaseHandle, parameters, this)) accept();
}

}  // namespace quillane
