#include "services/host/service_log_buffers.h"

#include <algorithm>

#include "platform/text/text.h"

namespace {

constexpr std::size_t kTrimThreshold = kLogBufferChars - 1;  // 10239
constexpr std::size_t kMostChars = kLogBufferChars - 1;      // the terminator takes the last place
constexpr std::wstring_view kLineBreak = L"\r\n";

// The text from the end of the first line that ends at or after `from`, or
// from `from` itself when no line ends there.
std::wstring_view KeptAfter(std::wstring_view text, std::size_t from) {
  if (from >= text.size()) return {};
  const std::size_t lineFeed = text.find(L'\n', from);
  return lineFeed == std::wstring_view::npos ? text.substr(from) : text.substr(lineFeed + 1);
}

}  // namespace

std::optional<LogPageIndex> ServiceLogBuffers::PageOfComponent(WPARAM id) {
  switch (id) {
    case 1: return LOG_PAGE_DHCP;
    case 2: return LOG_PAGE_TFTP;
    case 3:
    case 4: return LOG_PAGE_CLIENT_COMM;
    default: return std::nullopt;
  }
}

std::wstring ServiceLogBuffers::FormatLine(std::string_view text, const std::tm& localTime) {
  if (text.empty()) return {};
  wchar_t clock[16] = {};
  std::wcsftime(clock, std::size(clock), L"%H:%M:%S", &localTime);
  return std::wstring(clock) + L" | " + tolmira::text::widen(text);
}

const std::wstring& ServiceLogBuffers::Append(LogPageIndex page, std::wstring_view newLine) {
  std::wstring& buffer = m_buffers[page];
  const std::wstring_view line = newLine.substr(0, kMostChars);
  std::wstring_view kept = buffer;
  if (buffer.size() + line.size() >= kTrimThreshold) kept = KeptAfter(kept, line.size());
  // The separator is not counted by the threshold: trim further until the
  // new text fits the buffer.
  const std::size_t separator = kept.empty() || line.empty() ? 0 : kLineBreak.size();
  const std::size_t total = kept.size() + separator + line.size();
  if (total > kMostChars) kept = KeptAfter(kept, total - kMostChars);

  std::wstring text;
  if (kept.empty()) {
    text = line;
  } else if (line.empty()) {
    text = kept;
  } else {
    text.reserve(kept.size() + kLineBreak.size() + line.size());
    text.append(kept).append(kLineBreak).append(line);
  }
  buffer = std::move(text);
  return buffer;
}
