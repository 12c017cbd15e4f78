/*
 * Small helpers for wizard pages: a word-wrapping label, the texts of line edits and combo boxes
 * as wide strings, a warning box with a database component's last error text, and a permissions
 * reader that reports its texts in warning boxes.
 */
#include "console/wizards/WizardControls.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "console/controls/MessageBoxes.h"

namespace quillane {

QLabel* WrappedText(QWidget* parent, std::wstring_view text) {
  auto* label = new QLabel(ToQString(text), parent);
  label->setWordWrap(true);
  return label;
}

std::wstring TextOf(const QLineEdit& edit) { return edit.text().toStdWString(); }

std::wstring TextOf(const QComboBox& list) { return list.currentText().toStdWString(); }

void ShowLastError(IDatabaseComponent* database, QWidget* owner) {
  // A null database still shows a warning box, with an empty text.
  MsgBoxCString(database != nullptr ? *database->GetLastErrorText() : std::wstring(), owner, kBoxWarning);
}

CPermissions ReadRights(IDatabaseComponent* database, DbConnection* db) {
  return CPermissions(database, db, [](const std::wstring& text) { MsgBoxCString(text, nullptr, kBoxWarning); });
}

}  // namespace quillane
