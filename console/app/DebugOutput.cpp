/*
 * Sends developer texts to the sink a test has set, or else to the system log at debug priority
 * with any trailing CR and LF removed.
 */
#include "console/app/DebugOutput.h"

#include <syslog.h>

#include <string>
#include <utility>

#include "platform/text/text.h"

namespace {

std::function<void(std::wstring_view)>& Sink() {
  static std::function<void(std::wstring_view)> sink;
  return sink;
}

}  // namespace

void DebugOutput(std::wstring_view text) {
  if (Sink()) {
    Sink()(text);
    return;
  }
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.remove_suffix(1);
  if (!text.empty()) syslog(LOG_USER | LOG_DEBUG, "Quillane: %s", tolmira::text::narrow(text).c_str());
}

void SetDebugOutputSink(std::function<void(std::wstring_view)> sink) { Sink() = std::move(sink); }
