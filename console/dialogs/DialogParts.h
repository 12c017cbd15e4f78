#pragma once
// The pieces the console's dialogs share: line edits and buttons made with
// their control ids, the OK / Cancel / Help row, and the check every dialog
// makes at start that the objects it was given exist.
#include <QDialog>
#include <QIcon>
#include <functional>
#include <string>

#include "platform/base/win_types.h"

class CComponentData;
class QBoxLayout;
class QLineEdit;
class QPushButton;

namespace quillane {

inline constexpr int IDC_HELP_BUTTON = 9;
// The Help button's icon, and the icon of the buttons to the view wizard.
inline constexpr UINT IDI_HELP = 299;
inline constexpr UINT IDI_VIEW_WIZARD = 335;

// A line edit named `name` with control id `id`, taking at most `maxLength`
// characters.
QLineEdit* MakeEdit(QWidget* parent, const char* name, int id, int maxLength);
// A push button named `name` with control id `id`.
QPushButton* MakeButton(QWidget* parent, const char* name, int id, const QString& text);
// A button that shows the icon `iconId`, or `text` when the module carries
// no such icon.
QPushButton* MakeIconButton(QWidget* parent, const char* name, int id, UINT iconId, const QString& text);
// The row of OK, Cancel and Help, right-aligned. OK runs `onOk`, by
// default the dialog's accept() (the dialog checks its input there), Cancel
// reject(), and Help shows `helpTopic` through the snap-in; without a topic
// there is no Help button.
QBoxLayout* MakeDialogButtons(QDialog* dialog, CComponentData* scope, const wchar_t* helpTopic,
                              std::function<void()> onOk = {});
// The error box that a missing application object or scope-pane object
// gives; false then.
bool CheckDialogObjects(const void* given);
// The warning box with the database object's last-error text.
void ShowDatabaseError(const CComponentData* scope);

}  // namespace quillane
