/*
 * Checks `event_message`, which fills a message's %n insertion strings from a `MessageTable` and
 * falls back to a generic text for unknown ids. It also checks `log_line`, which flattens a source
 * and message into one UTF-8 line. The last test covers the open, report, move and close life of
 * an `EventSource`.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/service/event_log.h"

namespace tolmira::service {
namespace {

// Message 200 exercises the edge cases: an escaped %%, an insertion number with no matching
// string, a two-digit number, and the same insertion used twice in a row.
const MessageTable kMessages = {
    {100, L"The %1 service was installed.\r\n"},
    {109, L"The Tolmira %1 experienced a fatal error: %2\r\n"},
    {200, L"100%% of %3, %12 and %1%1\r\n"},
};

TEST(EventLog, MessagesTakeTheirInsertionStrings) {
  const struct {
    DWORD id;
    std::vector<std::wstring> strings;
    const wchar_t* message;
  } cases[] = {
      {100, {L"Tolmira"}, L"The Tolmira service was installed.\r\n"},
      {109, {L"importer", L"disk full"}, L"The Tolmira importer experienced a fatal error: disk full\r\n"},
      {109, {}, L"The Tolmira %1 experienced a fatal error: %2\r\n"},
      {200, {L"a", L"b"}, L"100% of %3, %12 and aa\r\n"},
      {107, {L"x", L"y"}, L"event 107: x; y"},
      {108, {}, L"event 108"},
  };
  for (const auto& c : cases) EXPECT_EQ(event_message(c.id, kMessages, c.strings), c.message) << c.id;
}

TEST(EventLog, ALogLineIsOneLine) {
  EXPECT_EQ(log_line(L"Tolmira", L"The Tolmira service was installed.\r\n"),
            "Tolmira: The Tolmira service was installed.");
  // The embedded newline becomes a space, so the forged text cannot start a log line of its own.
  // The trailing tab and DEL leave nothing at the end.
  EXPECT_EQ(log_line(L"Tolmira", L"forged\nTolmira: entry\t\x7f"), "Tolmira: forged Tolmira: entry");
  EXPECT_EQ(log_line(L"T\u00f6lmira", L"\u00e9"), "T\xc3\xb6lmira: \xc3\xa9");
}

TEST(EventLog, ReportsNeedAnOpenSourceAndAKnownType) {
  EventSource source;
  // Reporting before open fails with ERROR_INVALID_HANDLE, and an empty source name is refused.
  EXPECT_EQ(source.report(EVENTLOG_INFORMATION_TYPE, 0, 1), ERROR_INVALID_HANDLE);
  EXPECT_EQ(source.open(L""), ERROR_INVALID_PARAMETER);
  // These entries reach the system log of the machine running the tests.
  ASSERT_EQ(source.open(L"service_tests", {{1, L"event-log test entry of type %1"}}), ERROR_SUCCESS);
  for (WORD type : {EVENTLOG_SUCCESS, EVENTLOG_ERROR_TYPE, EVENTLOG_WARNING_TYPE, EVENTLOG_INFORMATION_TYPE,
                    EVENTLOG_AUDIT_SUCCESS, EVENTLOG_AUDIT_FAILURE}) {
    EXPECT_EQ(source.report(type, 0, 1, {std::to_wstring(type)}), ERROR_SUCCESS) << type;
  }
  // 3 is not one of the known event types above.
  EXPECT_EQ(source.report(3, 0, 1), ERROR_INVALID_PARAMETER);
  EventSource moved = std::move(source);
  // Moving leaves the source closed, and after `close` reports fail as they did before `open`.
  EXPECT_FALSE(source.is_open());
  moved.close();
  EXPECT_EQ(moved.report(EVENTLOG_ERROR_TYPE, 0, 1), ERROR_INVALID_HANDLE);
}

}  // namespace
}  // namespace tolmira::service
