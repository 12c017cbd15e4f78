#include "console/packages/DialogButtons.h"

#include <QDialog>

#include "platform/ui/message_box.h"

namespace quillane {

int RunModal(QDialog& dialog) {
  return dialog.exec() == QDialog::Accepted ? tolmira::ui::IDOK : tolmira::ui::IDCANCEL;
}

}  // namespace quillane
