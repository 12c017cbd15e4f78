#pragma once
// Controls that the package wizard's pages and the software dialogs lay out
// alike, and the check that a dialog has the objects it works with.
#include <QString>
#include <string>

#include "dbserver/com/IDatabaseComponent.h"

class CComponentData;
class CNode;
class QCheckBox;
class QDialog;
class QFormLayout;
class QLabel;
class QLineEdit;
class QWidget;

namespace quillane {

// A line edit of at most `maxChars` characters, added as a row of the form
// under its label.
QLineEdit* AddLineEdit(QWidget* owner, QFormLayout* form, const QString& label, const char* name, int id,
                       int maxChars);
// The "&Active" check box (298).
QCheckBox* AddActiveBox(QWidget* owner, QFormLayout* form);
// A word-wrapped text named "text".
QLabel* MakeText(QWidget* owner, const wchar_t* text);
// The fields of the package and category dialogs: the read-only name (226)
// and description (229) and the Active box.
struct ItemFields {
  QLineEdit* name;
  QLineEdit* description;
  QCheckBox* active;
  // Shows an item; only an administrator of `db` may change its Active box.
  void Show(const std::wstring& itemName, const std::wstring& itemDescription, BOOL itemActive, DbConnection* db);
};
// The help page of the package and category dialogs.
inline constexpr const wchar_t* kSoftwareManagerHelpTopic = L"Software Manager/about_software_man.htm";
// Lays out a package or category dialog: the text, the fields, and the OK,
// Cancel and Help buttons; Help shows `helpTopic` through the scope pane.
ItemFields LayOutItemDialog(QDialog* dialog, QLabel* text, CComponentData* scope, const wchar_t* helpTopic);

// False, after the null-pointer box, when the dialog lacks its node, the
// scope pane, the database object or (when asked) the node's database
// handle.
bool HasDialogObjects(const CNode* node, const CComponentData* componentData, bool needsHandle);

}  // namespace quillane
