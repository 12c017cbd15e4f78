/*
 * Turns an event report into one syslog line: report checks the handle and the type, event_message
 * takes the table text with the insertion strings filled in or builds a fallback, log_line puts
 * the source in front and flattens the text, and write_system_log picks the priority from the
 * type. EventSource only keeps the name and the table between open and close.
 */
#include "platform/service/event_log.h"

#include <syslog.h>

#include <utility>

#include "platform/text/text.h"

namespace tolmira::service {
namespace {

bool known_type(WORD type) {
  return type == EVENTLOG_SUCCESS || type == EVENTLOG_ERROR_TYPE || type == EVENTLOG_WARNING_TYPE ||
         type == EVENTLOG_INFORMATION_TYPE || type == EVENTLOG_AUDIT_SUCCESS || type == EVENTLOG_AUDIT_FAILURE;
}

// Audit success, success and information all fall through to LOG_INFO.
int priority_of(WORD type) {
  switch (type) {
    case EVENTLOG_ERROR_TYPE: return LOG_ERR;
    case EVENTLOG_WARNING_TYPE:
    case EVENTLOG_AUDIT_FAILURE: return LOG_WARNING;
    default: return LOG_INFO;
  }
}

std::wstring insert_strings(std::wstring_view message, const std::vector<std::wstring>& strings) {
  std::wstring out;
  for (std::size_t at = 0; at < message.size(); ++at) {
    const wchar_t c = message[at];
    if (c != L'%' || at + 1 == message.size()) {
      out += c;
      continue;
    }
    if (message[at + 1] == L'%') {
      out += L'%';
      ++at;
      continue;
    }
    // At most two digits are read, because of the at + 3 bound. With twelve strings, "%12" gives
    // the twelfth string, while "%123" gives the twelfth string followed by a literal 3.
    std::size_t digits_end = at + 1;
    std::size_t number = 0;
    while (digits_end < message.size() && digits_end < at + 3 && message[digits_end] >= L'0' &&
           message[digits_end] <= L'9') {
      number = number * 10 + static_cast<std::size_t>(message[digits_end] - L'0');
      ++digits_end;
    }
    // A '%' before no digit, "%0", or a number past the last string stays literal. Its digits are
    // then copied as ordinary characters on the next passes.
    if (number >= 1 && number <= strings.size()) {
      out += strings[number - 1];
      at = digits_end - 1;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

EventSource::EventSource(EventSource&& other) noexcept
    : open_(std::exchange(other.open_, false)),
      name_(std::move(other.name_)),
      messages_(std::move(other.messages_)) {}

EventSource& EventSource::operator=(EventSource&& other) noexcept {
  open_ = std::exchange(other.open_, false);
  name_ = std::move(other.name_);
  messages_ = std::move(other.messages_);
  return *this;
}

LONG EventSource::open(std::wstring_view source_name, MessageTable messages) {
  // Closing first means a failed open, such as one with an empty name, leaves the source closed
  // rather than still holding the old one.
  close();
  if (source_name.empty()) return ERROR_INVALID_PARAMETER;
  open_ = true;
  name_ = source_name;
  messages_ = std::move(messages);
  return ERROR_SUCCESS;
}

LONG EventSource::report(WORD type, WORD /*category*/, DWORD event_id,
                         const std::vector<std::wstring>& strings) const {
  if (!open_) return ERROR_INVALID_HANDLE;
  if (!known_type(type)) return ERROR_INVALID_PARAMETER;
  write_system_log(type, log_line(name_, event_message(event_id, messages_, strings)));
  return ERROR_SUCCESS;
}

void EventSource::close() {
  open_ = false;
  name_.clear();
  messages_.clear();
}

std::wstring event_message(DWORD event_id, const MessageTable& messages, const std::vector<std::wstring>& strings) {
  if (const auto found = messages.find(event_id); found != messages.end()) {
    return insert_strings(found->second, strings);
  }
  // Example: id 7 with strings a and b gives "event 7: a; b"; with no strings it gives just "event
  // 7".
  std::wstring message = L"event " + std::to_wstring(event_id);
  for (std::size_t i = 0; i < strings.size(); ++i) message += (i == 0 ? L": " : L"; ") + strings[i];
  return message;
}

std::string log_line(std::wstring_view source, std::wstring_view text) {
  std::wstring line = std::wstring(source) + L": " + std::wstring(text);
  for (wchar_t& c : line) {
    if (c < 0x20 || c == 0x7F) c = L' ';
  }
  // Example: source svc and text "done\r\n" give "svc: done  ", which is trimmed to "svc: done".
  // The ": " means a non-space character always remains.
  line.erase(line.find_last_not_of(L' ') + 1);
  return text::narrow(line);
}

void write_system_log(WORD type, const std::string& line) {
  ::syslog(LOG_DAEMON | priority_of(type), "%s", line.c_str());
}

}  // namespace tolmira::service
