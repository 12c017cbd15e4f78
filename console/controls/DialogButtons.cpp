/*
 * Builds a standard OK and Cancel box owned by the given dialog and wires it to accept and reject.
 */
#include "console/controls/DialogButtons.h"

#include <QPushButton>

namespace quillane {

QDialogButtonBox* MakeOkCancelButtons(QDialog& dialog) {
  // With the dialog as parent, Qt deletes the box along with it; the caller still has to place it
  // in a layout.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  // These object names are what tests look up with findChild to click the buttons.
  buttons->button(QDialogButtonBox::Ok)->setObjectName("ok");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("cancel");
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  return buttons;
}

}  // namespace quillane
