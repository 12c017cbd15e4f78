/*
 * Routes debug trace texts to a replaceable sink, held in a function-local static, or to syslog
 * when no sink is set; syslog gets one entry per line.
 */
#include "dbserver/operations/DebugTrace.h"

#include <syslog.h>

#include <string>
#include <utility>

#include "platform/text/text.h"

namespace {

std::function<void(std::wstring_view)>& Sink() {
  static std::function<void(std::wstring_view)> sink;
  return sink;
}

void ToSystemLog(std::wstring_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(L'\n', start);
    if (end == std::wstring_view::npos) end = text.size();
    // Empty pieces are skipped, so "a\n\nb\n" gives two entries, "a" and "b".
    if (end > start) {
      const std::string line = tolmira::text::narrow(text.substr(start, end - start));
      syslog(LOG_USER | LOG_DEBUG, "Gorvantrel: %s", line.c_str());
    }
    start = end + 1;
  }
}

}  // namespace

void DebugTrace(std::wstring_view text) {
  if (Sink()) {
    Sink()(text);
  } else {
    ToSystemLog(text);
  }
}

void SetDebugTraceSink(std::function<void(std::wstring_view)> sink) { Sink() = std::move(sink); }
