#pragma once
// The software dialogs' modal run.
class QDialog;

namespace quillane {

// Runs the dialog modally: IDOK when it was accepted, else IDCANCEL.
int RunModal(QDialog& dialog);

}  // namespace quillane
