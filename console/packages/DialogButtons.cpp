/*
 * Builds the OK and Cancel box shared by the software dialogs and maps a modal run to IDOK or
 * IDCANCEL. The buttons get object names and control ids so they can be found either way.
 */
#include "console/packages/DialogButtons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

#include "platform/ui/control_id.h"
#include "platform/ui/message_box.h"

namespace quillane {

QDialogButtonBox* MakeOkCancelButtons(QDialog* dialog) {
  // The box is parented to the dialog, which owns and deletes it.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  ok->setObjectName("ok");
  tolmira::ui::SetControlId(ok, tolmira::ui::IDOK);
  QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
  cancel->setObjectName("cancel");
  tolmira::ui::SetControlId(cancel, tolmira::ui::IDCANCEL);
  // QDialog::accept is virtual, so a dialog's own accept() runs and can keep the dialog open by
  // not calling the base.
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

int RunModal(QDialog& dialog) {
  // Any result other than Accepted, including closing the window, counts as IDCANCEL.
  return dialog.exec() == QDialog::Accepted ? tolmira::ui::IDOK : tolmira::ui::IDCANCEL;
}

}  // namespace quillane
