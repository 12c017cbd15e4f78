#pragma once
// What the console's wizard pages share: controls named as the system names
// them (an object name, and the dialog id where the control has one), the
// wrapped texts of a page, texts in and out of Qt controls, and the rights
// snapshot of the database a wizard works on.
#include <QLabel>
#include <QString>
#include <string>
#include <string_view>

#include "console/scope/rights/Permissions.h"
#include "platform/ui/control_id.h"

class QComboBox;
class QLineEdit;
class QWidget;

namespace quillane {

// The control, with its object name and, unless `id` is 0, its dialog id.
template <class Control>
Control* Named(Control* control, const char* name, int id = 0) {
  control->setObjectName(name);
  if (id != 0) tolmira::ui::SetControlId(control, id);
  return control;
}

inline QString ToQString(std::wstring_view text) {
  return QString::fromWCharArray(text.data(), static_cast<qsizetype>(text.size()));
}

// A static text that wraps within its width.
QLabel* WrappedText(QWidget* parent, std::wstring_view text);

std::wstring TextOf(const QLineEdit& edit);
std::wstring TextOf(const QComboBox& list);

// The database object's reason for its last refusal, in the console's
// warning box.
void ShowLastError(IDatabaseComponent* database, QWidget* owner = nullptr);

// The current user's rights in `db`; a failed read shows its reason in the
// console's warning box and leaves every right unset.
CPermissions ReadRights(IDatabaseComponent* database, DbConnection* db);

}  // namespace quillane
