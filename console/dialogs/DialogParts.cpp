/*
 * Small builders that every console dialog uses. Edits and buttons get an object name and a
 * control id. MakeDialogButtons builds the right-aligned OK / Cancel / Help row and wires each
 * button. CheckDialogObjects and ShowDatabaseError show the shared error and warning boxes.
 */
#include "console/dialogs/DialogParts.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "console/app/QuillaneApp.h"
#include "console/controls/ConsoleIcons.h"
#include "console/controls/MessageBoxes.h"
#include "console/scope/ComponentData.h"
#include "platform/ui/control_id.h"
#include "platform/ui/message_box.h"

namespace quillane {

QLineEdit* MakeEdit(QWidget* parent, const char* name, int id, int maxLength) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setMaxLength(maxLength);
  tolmira::ui::SetControlId(edit, id);
  return edit;
}

QPushButton* MakeButton(QWidget* parent, const char* name, int id, const QString& text) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  tolmira::ui::SetControlId(button, id);
  return button;
}

QPushButton* MakeIconButton(QWidget* parent, const char* name, int id, UINT iconId, const QString& text) {
  QPushButton* button = MakeButton(parent, name, id, QString());
  const QIcon icon = LoadConsoleIcon(iconId);
  // A null icon means the icon could not be loaded, so the button falls back to showing its text.
  if (icon.isNull()) {
    button->setText(text);
  } else {
    button->setIcon(icon);
    // When the icon takes the button's face, the text moves to the tooltip so it can still be
    // read.
    button->setToolTip(text);
  }
  return button;
}

QBoxLayout* MakeDialogButtons(QDialog* dialog, CComponentData* scope, const wchar_t* helpTopic,
                              std::function<void()> onOk) {
  auto* row = new QHBoxLayout;
  // The leading stretch pushes the buttons to the right edge.
  row->addStretch();
  QPushButton* ok = MakeButton(dialog, "ok", tolmira::ui::IDOK, QObject::tr("OK"));
  // OK is the default button, so Enter in any field activates it.
  ok->setDefault(true);
  // An empty onOk closes straight through accept(); a given one must call accept() itself when the
  // input passes its checks.
  if (onOk) {
    QObject::connect(ok, &QPushButton::clicked, dialog, std::move(onOk));
  } else {
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  }
  QPushButton* cancel = MakeButton(dialog, "cancel", tolmira::ui::IDCANCEL, QObject::tr("Cancel"));
  // Cancel and Help are not auto-default, so focusing them does not take Enter away from OK.
  cancel->setAutoDefault(false);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  row->addWidget(ok);
  row->addWidget(cancel);
  if (helpTopic != nullptr) {
    QPushButton* help = MakeButton(dialog, "help", IDC_HELP_BUTTON, QObject::tr("&Help"));
    help->setIcon(LoadConsoleIcon(IDI_HELP));
    help->setAutoDefault(false);
    // Both pointers are captured raw, so the help topic string and the scope must outlive the
    // dialog. Clicking Help with a null scope does nothing.
    QObject::connect(help, &QPushButton::clicked, dialog, [scope, helpTopic] {
      if (scope != nullptr) scope->ShowHelpTopic(helpTopic);
    });
    row->addWidget(help);
  }
  return row;
}

bool CheckDialogObjects(const void* given) {
  // Succeeds only when the given object and the application's database are both non-null.
  // Otherwise the error box is shown and the caller is expected to stop.
  if (given != nullptr && GetQuillaneApp().m_pDatabase != nullptr) return true;
  MsgBoxText(kNullPointerText, nullptr, kBoxError);
  return false;
}

void ShowDatabaseError(const CComponentData* scope) {
  // When the scope or its database is missing, the generic null-pointer text is shown in place of
  // the database's last error.
  IDatabaseComponent* database = scope != nullptr ? scope->Database() : nullptr;
  MsgBoxCString(database != nullptr ? *database->GetLastErrorText() : std::wstring(kNullPointerText), nullptr,
                kBoxWarning);
}

}  // namespace quillane
