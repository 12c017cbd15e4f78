#pragma once
// Answering the console's own dialogs in the handler suites: fill the next
// dialog and press a button, then, when the dialog stayed open after a
// refusal, read what it still holds and close it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <string>
#include <vector>

#include "testing/console/scope_test_support.h"

namespace quillane_testing {

using scope_testing::AnswerNextDialog;
using scope_testing::DialogShown;

// The text of the line edit named `name`.
inline std::wstring FieldText(QWidget& dialog, const char* name) {
  return dialog.findChild<QLineEdit*>(name)->text().toStdWString();
}

// Types `text` into the control key by key, as a person would.
inline void TypeKeys(QWidget* control, const QString& text) {
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(control, &press);
  }
}

// Chooses the entry with `text` in the drop list named `name`.
inline void Choose(QWidget& dialog, const char* name, const QString& text) {
  auto* list = dialog.findChild<QComboBox*>(name);
  list->setCurrentIndex(list->findText(text));
}

// Runs a command that a right guards and expects its refusal: the
// information dialog with `text`, and no dialog of the command's own.
inline void ExpectPermissionRefusal(const std::function<void()>& command, const std::wstring& text) {
  std::vector<DialogShown> shown;
  AnswerNextDialog("ok", shown);
  command();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, L"No Tolmira Permissions");
  EXPECT_EQ(shown[0].text, text);
}

// Fills the next dialog and presses OK; if the dialog is still open then,
// `kept` gets the text of the field named `field` and Cancel closes it.
inline void AnswerOkThenCancel(std::vector<DialogShown>& shown, std::function<void(QWidget&)> fill,
                               const char* field, std::wstring& kept) {
  AnswerNextDialog("ok", shown, std::move(fill));
  QTimer::singleShot(0, [field, &kept] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog == nullptr) return;
    kept = FieldText(*dialog, field);
    dialog->findChild<QPushButton*>("cancel")->click();
  });
}

}  // namespace quillane_testing
