/*
 * Builds a page holding one read-only, unwrapped text control that fills it with a small margin.
 * It keeps that control scrolled to its last line whenever the text is replaced or its enabled
 * state changes.
 */
#include "platform/ui/log_page.h"

#include <QPalette>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

#include "platform/ui/control_id.h"

namespace tolmira::ui {

namespace {
constexpr int kEditLeft = 3;
constexpr int kEditTop = 2;
}  // namespace

LogPage::LogPage(std::wstring_view caption, int edit_control_id)
    : PropertyPage(caption), edit_(new QPlainTextEdit(this)) {
  // Registers the edit under the caller's id, so it can be found by that id as well as through
  // EditControl.
  SetControlId(edit_, edit_control_id);
  edit_->setReadOnly(true);
  edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
  edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Read-only or disabled, the log is drawn on the window colour.
  QPalette colours = edit_->palette();
  colours.setColor(QPalette::Disabled, QPalette::Base, colours.color(QPalette::Active, QPalette::Window));
  colours.setColor(QPalette::Active, QPalette::Base, colours.color(QPalette::Active, QPalette::Window));
  edit_->setPalette(colours);
  auto* layout = new QVBoxLayout(this);
  // One constant serves both opposite sides, so the margins are symmetric: 3 pixels left and
  // right, 2 top and bottom.
  layout->setContentsMargins(kEditLeft, kEditTop, kEditLeft, kEditTop);
  layout->addWidget(edit_);
}

void LogPage::SetText(const std::wstring& text) {
  edit_->setPlainText(QString::fromStdWString(text));
  ScrollToEnd();
}

std::wstring LogPage::Text() const { return edit_->toPlainText().toStdWString(); }

void LogPage::SetLogEnabled(bool enabled) {
  edit_->setEnabled(enabled);
  // Drops any selection but keeps the cursor's position, so a toggled log shows no highlighted
  // text and then returns to its last line.
  QTextCursor cursor = edit_->textCursor();
  cursor.clearSelection();
  edit_->setTextCursor(cursor);
  ScrollToEnd();
}

bool LogPage::LogEnabled() const { return edit_->isEnabled(); }

// The vertical bar's maximum shows the last lines; with text shorter than the view that maximum is
// 0 and nothing moves.
void LogPage::ScrollToEnd() { edit_->verticalScrollBar()->setValue(edit_->verticalScrollBar()->maximum()); }

}  // namespace tolmira::ui
