#pragma once
// The buttons of the configuration dialogs: OK, Cancel and Help (control
// 9), named "ok", "cancel" and "help". OK runs the dialog's accept(), where
// its checks are, Cancel its reject(), and Help shows the dialog's topic of
// the help folder through the scope pane.
#include <QDialogButtonBox>

class CComponentData;
class QDialog;

namespace quillane {

inline constexpr int IDC_HELP_BUTTON = 9;

QDialogButtonBox* MakeDialogButtons(QDialog& dialog, CComponentData* componentData, const wchar_t* helpTopic);

}  // namespace quillane
