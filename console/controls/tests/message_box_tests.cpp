/*
 * Tests the console's message box helpers without showing any box. Each test's `SetUp` installs an
 * answerer that records every request and answers `IDOK`, and `TearDown` removes it again. Each
 * test then checks the recorded text, caption and type.
 */
#include <gtest/gtest.h>

#include <vector>

#include "console/controls/ConsoleStrings.h"
#include "console/controls/MessageBoxes.h"
#include "platform/ui/message_box.h"

namespace quillane {
namespace {

using tolmira::ui::MessageBoxRequest;

class MessageBoxes : public ::testing::Test {
 protected:
  void SetUp() override {
    tolmira::ui::SetMessageBoxAnswerer([this](const MessageBoxRequest& box) {
      boxes_.push_back(box);
      return tolmira::ui::IDOK;
    });
  }
  void TearDown() override { tolmira::ui::SetMessageBoxAnswerer(nullptr); }

  std::vector<MessageBoxRequest> boxes_;
};

// Only the exact values 0x30 and 0x40 choose the warning and information captions. Any other
// value, including 0, 0x34 and 0x41, keeps the error caption.
TEST(MsgBoxCaption, OnlyTheExactWarningAndInformationFlagsChangeTheErrorCaption) {
  const struct {
    UINT flags;
    const wchar_t* caption;
  } cases[] = {
      {0x10, L"Tolmira Error"},       {0x34, L"Tolmira Error"},   {0x30, L"Tolmira Warning"},
      {0x40, L"Tolmira Information"}, {0x41, L"Tolmira Error"},   {0x0, L"Tolmira Error"},
  };
  for (const auto& c : cases) EXPECT_EQ(MsgBoxCaption(c.flags), c.caption) << std::hex << c.flags;
}

TEST_F(MessageBoxes, EachFormShowsItsTextWithTheCaptionOfItsFlags) {
  AddConsoleStrings({{40001, L"Cannot reach the server."}, {40002, L"%s needs a restart."}});
  MsgBoxResource(40001, nullptr, kBoxError);
  MsgBoxCString(L"Last error text", nullptr, kBoxWarning);
  MsgBoxText(L"Plain text", nullptr, kBoxInformation);
  // The `%s` in this text is filled with the product name, giving "Tolmira needs a restart.".
  MsgBoxResourceProduct(40002, nullptr, kBoxWarning);

  ASSERT_EQ(boxes_.size(), 4u);
  EXPECT_EQ(boxes_[0].text, L"Cannot reach the server.");
  EXPECT_EQ(boxes_[0].caption, L"Tolmira Error");
  EXPECT_EQ(boxes_[0].type, kBoxError);
  EXPECT_EQ(boxes_[1].text, L"Last error text");
  EXPECT_EQ(boxes_[1].caption, L"Tolmira Warning");
  EXPECT_EQ(boxes_[2].text, L"Plain text");
  EXPECT_EQ(boxes_[2].caption, L"Tolmira Information");
  EXPECT_EQ(boxes_[3].text, L"Tolmira needs a restart.");

  // Flags of 0x34 keep the error caption, and the request is recorded with the type
  // `MB_ICONWARNING | MB_OK`.
  MsgBoxText(L"Yes or no?", nullptr, 0x34);
  ASSERT_EQ(boxes_.size(), 5u);
  EXPECT_EQ(boxes_[4].caption, L"Tolmira Error");
  EXPECT_EQ(boxes_[4].type, tolmira::ui::MB_ICONWARNING | tolmira::ui::MB_OK);
}

}  // namespace
}  // namespace quillane
