// Captions of message boxes and the seam that answers them in tests.
#include <gtest/gtest.h>

#include <QMessageBox>

#include "platform/ui/message_box.h"

using namespace tolmira::ui;

TEST(MessageBoxTest, CaptionFollowsTheIcon) {
  // MB_ICONQUESTION has no caption suffix, so its caption is the bare program name, as with MB_OK.
  const std::pair<UINT, const wchar_t*> cases[] = {
      {MB_OK | MB_ICONERROR, L"Tolmira Error"},
      {MB_YESNO | MB_ICONWARNING, L"Tolmira Warning"},
      {MB_ICONINFORMATION, L"Tolmira Information"},
      {MB_OK, L"Tolmira"},
      {MB_ICONQUESTION, L"Tolmira"},
  };
  for (const auto& [type, caption] : cases) EXPECT_EQ(MessageBoxCaption(L"Tolmira", type), caption) << type;
}

TEST(MessageBoxTest, AnswererSeesTheBoxAndChoosesTheButton) {
  std::vector<MessageBoxRequest> shown;
  // The answerer captures shown by reference, so it is cleared at the end before shown goes out of
  // scope.
  SetMessageBoxAnswerer([&](const MessageBoxRequest& request) {
    shown.push_back(request);
    return IDNO;
  });
  EXPECT_EQ(MessageBox(nullptr, L"Go on?", L"Asking", MB_YESNO), IDNO);
  // An empty caption reaches the answerer as "Error", and the answerer's IDNO is returned even for
  // an OK box.
  EXPECT_EQ(MessageBox(nullptr, L"Done", L"", MB_OK), IDNO);
  SetMessageBoxAnswerer(nullptr);

  ASSERT_EQ(shown.size(), 2U);
  EXPECT_EQ(shown[0].text, L"Go on?");
  EXPECT_EQ(shown[0].caption, L"Asking");
  EXPECT_EQ(shown[0].type, MB_YESNO);
  EXPECT_EQ(shown[1].caption, L"Error") << "an empty caption";
}

// Relies on no answerer being set and on the offscreen platform; otherwise MessageBox would open a
// modal box.
TEST(MessageBoxTest, WithoutAVisibleDesktopTheBoxGoesToStandardErrorAndTheFirstButtonAnswers) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBox(nullptr, L"Install failed.", L"Tolmira", MB_OK), IDOK);
  EXPECT_EQ(MessageBox(nullptr, L"Go on?", L"Tolmira", MB_YESNO), IDYES);
  // Each box becomes one line, the caption, a colon, then the text.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Tolmira: Install failed.\nTolmira: Go on?\n");
}

// A text that quotes a database text with markup in it (a client named so
// by a terminal) is shown as written, never read as rich text.
TEST(MessageBoxTest, TheShownBoxReadsItsTextAsPlainText) {
  const std::wstring text = L"Delete client <b>x</b><img src=\"/etc/passwd\">?";
  // MakeMessageBox is tested directly, because MessageBox on the offscreen platform never builds a
  // box.
  const auto box = MakeMessageBox(nullptr, {text, L"Tolmira", MB_YESNO | MB_ICONQUESTION});
  EXPECT_EQ(box->textFormat(), Qt::PlainText);
  EXPECT_EQ(box->text().toStdWString(), text);
  EXPECT_EQ(box->icon(), QMessageBox::Question);
  EXPECT_NE(box->button(QMessageBox::Yes), nullptr);
  EXPECT_NE(box->button(QMessageBox::No), nullptr);
}
