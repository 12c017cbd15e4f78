/*
 * Creates the OK, Cancel and Help buttons of a configuration dialog and connects them to the
 * dialog's accept(), its reject() and its help topic.
 */
#include "console/dialogs/configuration/DialogButtons.h"

#include <QDialog>
#include <QPushButton>

#include "console/scope/ComponentData.h"
#include "platform/ui/control_id.h"

namespace quillane {

QDialogButtonBox* MakeDialogButtons(QDialog& dialog, CComponentData* componentData, const wchar_t* helpTopic) {
  auto* buttons =
      new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("ok");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("cancel");
  QPushButton* help = buttons->button(QDialogButtonBox::Help);
  help->setObjectName("help");
  tolmira::ui::SetControlId(help, IDC_HELP_BUTTON);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // The lambda captures the topic pointer, so the string must outlive the dialog; with a null
  // componentData, Help does nothing.
  QObject::connect(buttons, &QDialogButtonBox::helpRequested, &dialog, [componentData, helpTopic] {
    if (componentData != nullptr) componentData->ShowHelpTopic(helpTopic);
  });
  return buttons;
}

}  // namespace quillane
