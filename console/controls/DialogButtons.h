#pragma once
// The OK and Cancel buttons of a dialog, named "ok" and "cancel" so that
// tests press them, accepting and rejecting the dialog.
#include <QDialog>
#include <QDialogButtonBox>

namespace quillane {

QDialogButtonBox* MakeOkCancelButtons(QDialog& dialog);

}  // namespace quillane
