#pragma once
// The OK and Cancel buttons of the software dialogs, named "ok" and
// "cancel" with their ids, wired to the dialog's accept and reject; and
// the dialogs' modal run.
class QDialog;
class QDialogButtonBox;

namespace quillane {

QDialogButtonBox* MakeOkCancelButtons(QDialog* dialog);
// Runs the dialog modally: IDOK when it was accepted, else IDCANCEL.
int RunModal(QDialog& dialog);

}  // namespace quillane
