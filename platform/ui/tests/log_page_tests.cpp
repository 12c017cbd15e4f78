// Log pages: the text, the read-only control and the scrolling to the end.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QScrollBar>

#include "platform/ui/control_id.h"
#include "platform/ui/log_page.h"

using namespace tolmira::ui;

// Two hundred lines in a page 100 pixels high are taller than the view, so the scroll bar has a
// positive maximum that SetText must reach.
TEST(LogPageTest, ShowsTextReadOnlyScrolledToTheEnd) {
  LogPage page(L"&Log", 1021);
  page.resize(300, 100);
  page.show();
  std::wstring text;
  for (int line = 0; line < 200; ++line) text += (line ? L"\r\n" : L"") + std::to_wstring(line);
  page.SetText(text);

  QPlainTextEdit* edit = page.EditControl();
  EXPECT_EQ(FindControl(&page, 1021), edit);
  EXPECT_TRUE(edit->isReadOnly());
  // The CRLF separators come back as single newlines from the plain text control.
  EXPECT_EQ(page.Text().substr(0, 4), L"0\n1\n");
  EXPECT_GT(edit->verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(edit->verticalScrollBar()->value(), edit->verticalScrollBar()->maximum());

  page.SetLogEnabled(false);
  EXPECT_FALSE(page.LogEnabled());
  page.SetLogEnabled(true);
  EXPECT_TRUE(page.LogEnabled());
}
