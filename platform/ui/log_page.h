#pragma once
// A property page that shows a log: one read-only, scrolling text control
// that fills the page, kept scrolled to its last line.
#include <string>
#include <string_view>

#include "platform/ui/property_sheet.h"

class QPlainTextEdit;

namespace tolmira::ui {

class LogPage : public PropertyPage {
 public:
  LogPage(std::wstring_view caption, int edit_control_id);

  // Replaces the whole text and scrolls to its end.
  void SetText(const std::wstring& text);
  std::wstring Text() const;
  // An inactive log is drawn disabled.
  void SetLogEnabled(bool enabled);
  bool LogEnabled() const;
  QPlainTextEdit* EditControl() const { return edit_; }

 private:
  void ScrollToEnd();

  QPlainTextEdit* edit_;
};

}  // namespace tolmira::ui
