/*
 * Two ways to refuse a dialog field: an information box captioned "Invalid Entry", or the shared
 * warning box. Either way the focus then goes to the field with all its text selected so it can be
 * retyped.
 */
#include "console/dialogs/InvalidEntry.h"

#include <QLineEdit>

#include "console/controls/MessageBoxes.h"
#include "platform/ui/message_box.h"

namespace quillane {
namespace {

void FocusField(QLineEdit* field) {
  // A null field means only the box is shown.
  if (field == nullptr) return;
  field->setFocus();
  field->selectAll();
}

}  // namespace

void ShowInvalidEntry(const std::wstring& text, QLineEdit* field) {
  tolmira::ui::MessageBox(nullptr, text, L"Invalid Entry", tolmira::ui::MB_ICONINFORMATION);
  FocusField(field);
}

void RefuseField(const std::wstring& text, QLineEdit* field) {
  MsgBoxCString(text, nullptr, kBoxWarning);
  FocusField(field);
}

}  // namespace quillane
