// The log pages' texts: line format, the page of each component id, and
// the trimming that keeps a page within its 10240 characters.
#include <gtest/gtest.h>

#include <string>

#include "services/host/service_log_buffers.h"

namespace {

std::tm At(int hour, int minute, int second) {
  std::tm time{};
  time.tm_hour = hour;
  time.tm_min = minute;
  time.tm_sec = second;
  return time;
}

// Lines of `lineChars` characters (line feed included) filling `chars`.
std::wstring Lines(std::size_t chars, std::size_t lineChars) {
  std::wstring text;
  while (text.size() < chars) {
    text += std::wstring(std::min(lineChars, chars - text.size()) - 1, L'a' + text.size() / lineChars % 26);
    if (text.size() < chars) text += L'\n';
  }
  return text;
}

}  // namespace

TEST(ServiceLogBuffersTest, FormatsTimeAndText) {
  EXPECT_EQ(ServiceLogBuffers::FormatLine("Root Dir: C:\\repo", At(7, 3, 9)), L"07:03:09 | Root Dir: C:\\repo");
  EXPECT_EQ(ServiceLogBuffers::FormatLine("Gr\xc3\xbc\xc3\x9f" "e", At(23, 59, 0)), L"23:59:00 | Gr\u00fc\u00dfe");
  EXPECT_EQ(ServiceLogBuffers::FormatLine("", At(1, 2, 3)), L"");
}

TEST(ServiceLogBuffersTest, PageOfComponent) {
  EXPECT_EQ(ServiceLogBuffers::PageOfComponent(1), LOG_PAGE_DHCP);
  EXPECT_EQ(ServiceLogBuffers::PageOfComponent(2), LOG_PAGE_TFTP);
  EXPECT_EQ(ServiceLogBuffers::PageOfComponent(3), LOG_PAGE_CLIENT_COMM);
  EXPECT_EQ(ServiceLogBuffers::PageOfComponent(4), LOG_PAGE_CLIENT_COMM);
  for (const WPARAM ignored : {WPARAM{0}, WPARAM{5}, static_cast<WPARAM>(-1)}) {
    EXPECT_FALSE(ServiceLogBuffers::PageOfComponent(ignored).has_value()) << ignored;
  }
}

TEST(ServiceLogBuffersTest, JoinsLinesAndEmptyTextOnlyRefreshes) {
  ServiceLogBuffers buffers;
  EXPECT_EQ(buffers.Append(LOG_PAGE_TFTP, L"first"), L"first");
  EXPECT_EQ(buffers.Append(LOG_PAGE_TFTP, L""), L"first");
  EXPECT_EQ(buffers.Append(LOG_PAGE_TFTP, L"second"), L"first\r\nsecond");
  EXPECT_EQ(buffers.Text(LOG_PAGE_DHCP), L"");
}

struct TrimCase {
  std::wstring buffer;
  std::size_t lineChars;
  std::wstring expectedKept;  // the text kept before the line break and the new line
};

class ServiceLogTrimTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(ServiceLogTrimTest, DropsTheOldestText) {
  ServiceLogBuffers buffers;
  buffers.Append(LOG_PAGE_CLIENT_COMM, GetParam().buffer);
  const std::wstring line(GetParam().lineChars, L'N');
  const std::wstring& text = buffers.Append(LOG_PAGE_CLIENT_COMM, line);
  EXPECT_EQ(text, GetParam().expectedKept + L"\r\n" + line);
  EXPECT_LE(text.size() + 1, kLogBufferChars);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServiceLogTrimTest,
    ::testing::Values(
        // 10200 characters in lines of 100: a line of 50 drops the first
        // line, whose line feed is the first at or after position 50.
        TrimCase{Lines(10200, 100), 50, Lines(10200, 100).substr(100)},
        // Below the threshold nothing is dropped.
        TrimCase{Lines(10000, 100), 50, Lines(10000, 100)},
        // No line feed after the position: the cut falls at the position.
        TrimCase{std::wstring(10200, L'x'), 50, std::wstring(10150, L'x')},
        // Just below the threshold, but the line break would overflow the
        // buffer: one more character goes.
        TrimCase{std::wstring(10188, L'x'), 50, std::wstring(10187, L'x')}));

TEST(ServiceLogBuffersTest, ManyLinesStayWithinTheBuffer) {
  ServiceLogBuffers buffers;
  std::wstring last;
  for (int index = 0; index < 2000; ++index) {
    last = L"line " + std::to_wstring(index) + std::wstring(index % 97, L'.');
    const std::wstring& text = buffers.Append(LOG_PAGE_DHCP, last);
    ASSERT_LE(text.size() + 1, kLogBufferChars);
    ASSERT_TRUE(text.ends_with(last));
  }
  EXPECT_GT(buffers.Text(LOG_PAGE_DHCP).size(), kLogBufferChars - 200);
}
