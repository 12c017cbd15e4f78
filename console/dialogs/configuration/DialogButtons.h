#pragma once
// The OK and Cancel buttons of the configuration dialogs, named "ok" and
// "cancel": OK runs the dialog's accept(), where its checks are, Cancel its
// reject().
class QDialog;
#include <QDialogButtonBox>

namespace quillane {

QDialogButtonBox* MakeOkCancelButtons(QDialog& dialog);

}  // namespace quillane
