/*
 * Checks that GetErrorText returns the system text with a trailing "\r\n", names unknown codes by
 * number, and that GetLastErrorText reads its code from errno.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "console/util/text/ErrorText.h"

namespace quillane {
namespace {

TEST(ErrorText, SystemTextsEndInALineBreak) {
  EXPECT_EQ(GetErrorText(5), L"Access is denied.\r\n");
  EXPECT_EQ(GetErrorText(99999), L"Unknown error 99999.\r\n");
  errno = ENOENT;
  EXPECT_EQ(GetLastErrorText(), L"The system cannot find the file specified.\r\n");
}

}  // namespace
}  // namespace quillane
