#include "console/dialogs/ConsoleDialog.h"

#include <QBoxLayout>
#include <QPushButton>

#include "console/controls/ConsoleIcons.h"
#include "console/scope/ComponentData.h"
#include "platform/ui/control_id.h"
#include "platform/ui/message_box.h"

namespace quillane {

namespace {

constexpr int kSmallIcon = 16;

QPushButton* AddButton(QWidget* dialog, QBoxLayout* row, const QString& text, const char* name, int id) {
  auto* button = new QPushButton(text, dialog);
  button->setObjectName(name);
  tolmira::ui::SetControlId(button, id);
  row->addWidget(button);
  return button;
}

}  // namespace

CConsoleDialog::CConsoleDialog(int dialogId, const char* objectName, const QString& caption,
                               CComponentData* componentData, const wchar_t* helpTopic, QWidget* parent)
    : QDialog(parent), m_pComponentData(componentData), m_helpTopic(helpTopic) {
  setObjectName(objectName);
  tolmira::ui::SetControlId(this, dialogId);
  setWindowTitle(caption);
}

int CConsoleDialog::DoModal() {
  if (!OnInitDialog()) return -1;
  return exec() == QDialog::Accepted ? tolmira::ui::IDOK : tolmira::ui::IDCANCEL;
}

void CConsoleDialog::AddButtonRow(QBoxLayout* layout) {
  auto* row = new QHBoxLayout;
  QPushButton* help = AddButton(this, row, tr("&Help"), "help", IDC_HELP_BUTTON);
  help->setIcon(LoadConsoleIcon(kHelpIcon));
  help->setIconSize(QSize(kSmallIcon, kSmallIcon));
  help->setAutoDefault(false);
  row->addStretch();
  QPushButton* ok = AddButton(this, row, tr("OK"), "ok", tolmira::ui::IDOK);
  ok->setDefault(true);
  QPushButton* cancel = AddButton(this, row, tr("Cancel"), "cancel", tolmira::ui::IDCANCEL);
  cancel->setAutoDefault(false);
  connect(help, &QPushButton::clicked, this, [this] { OnHelp(); });
  connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  layout->addLayout(row);
}

QPushButton* MakeBrowseButton(QWidget* parent, const char* objectName) {
  auto* browse = new QPushButton(QObject::tr("&..."), parent);
  browse->setObjectName(objectName);
  browse->setIcon(LoadConsoleIcon(kBrowseIcon));
  browse->setIconSize(QSize(kSmallIcon, kSmallIcon));
  browse->setAutoDefault(false);
  browse->setFixedWidth(browse->sizeHint().height() + 8);
  return browse;
}

void CConsoleDialog::OnHelp() {
  if (m_pComponentData != nullptr) m_pComponentData->ShowHelpTopic(m_helpTopic);
}

}  // namespace quillane
