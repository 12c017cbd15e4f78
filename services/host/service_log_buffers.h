#pragma once
// The texts of the host window's three log pages: one buffer per page of
// at most 10240 characters (terminator included), lines joined by CR LF,
// the oldest dropped first.
#include <array>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/win_types.h"

enum LogPageIndex : int {
  LOG_PAGE_DHCP = 0,
  LOG_PAGE_TFTP = 1,
  LOG_PAGE_CLIENT_COMM = 2,
};

inline constexpr std::size_t kLogBufferChars = 10240;

class ServiceLogBuffers {
 public:
  // The page of a LOG_COMPONENT id: 1 the PXE proxy, 2 TFTP, 3 and 4 client
  // communications; nothing for any other id.
  static std::optional<LogPageIndex> PageOfComponent(WPARAM id);

  // "%H:%M:%S | " and the 8-bit text; empty for an empty text.
  static std::wstring FormatLine(std::string_view text, const std::tm& localTime);

  // Appends a line (an empty one only keeps the buffer within its limit)
  // and returns the new text of the page.
  const std::wstring& Append(LogPageIndex page, std::wstring_view line);

  const std::wstring& Text(LogPageIndex page) const { return m_buffers[page]; }

 private:
  std::array<std::wstring, 3> m_buffers;
};
