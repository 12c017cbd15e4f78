#pragma once
// Event-log entries, written to the system log (syslog, facility daemon):
// error entries with priority LOG_ERR, warnings and audit failures with
// LOG_WARNING, the other types with LOG_INFO. Each entry is one line,
// "SOURCE: TEXT", where TEXT is the message of the event id with its
// insertion strings, taken from the source's message table as an event
// message file would give it.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/win_types.h"

namespace tolmira::service {

// Event types.
inline constexpr WORD EVENTLOG_SUCCESS = 0x0000;
inline constexpr WORD EVENTLOG_ERROR_TYPE = 0x0001;
inline constexpr WORD EVENTLOG_WARNING_TYPE = 0x0002;
inline constexpr WORD EVENTLOG_INFORMATION_TYPE = 0x0004;
inline constexpr WORD EVENTLOG_AUDIT_SUCCESS = 0x0008;
inline constexpr WORD EVENTLOG_AUDIT_FAILURE = 0x0010;

// The messages of a source by event id; "%1" to "%99" stand for the
// insertion strings and "%%" for a percent sign.
using MessageTable = std::map<DWORD, std::wstring>;

// An event source of this computer. Closes itself when destroyed; a
// moved-from source is closed.
class EventSource {
 public:
  EventSource() = default;
  EventSource(EventSource&& other) noexcept;
  EventSource& operator=(EventSource&& other) noexcept;
  EventSource(const EventSource&) = delete;
  EventSource& operator=(const EventSource&) = delete;

  // RegisterEventSource: ERROR_INVALID_PARAMETER for an empty name.
  LONG open(std::wstring_view source_name, MessageTable messages = {});
  // ReportEvent: one entry, with no user and no raw data. The category is
  // not kept. ERROR_INVALID_HANDLE when closed, ERROR_INVALID_PARAMETER for
  // an unknown type.
  LONG report(WORD type, WORD category, DWORD event_id, const std::vector<std::wstring>& strings = {}) const;
  // DeregisterEventSource.
  void close();
  bool is_open() const { return open_; }

 private:
  bool open_ = false;
  std::wstring name_;
  MessageTable messages_;
};

// The message of an event: its text from the table with the insertion
// strings put in (a "%N" without a string stays as it is), or, for an id
// the table lacks, "event ID" followed by the strings.
std::wstring event_message(DWORD event_id, const MessageTable& messages, const std::vector<std::wstring>& strings);

// "SOURCE: TEXT" as one line of the system log: line breaks and other
// control characters become spaces, trailing white space is dropped.
std::string log_line(std::wstring_view source, std::wstring_view text);

// Writes a line to the system log with the priority of the event type.
void write_system_log(WORD type, const std::string& line);

}  // namespace tolmira::service
