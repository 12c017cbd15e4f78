/*
 * Small conversions for the library: MAC text into a caller's buffer, backslash doubling, and the
 * server's IPv4 address with and without a cache.
 */
#include "services/ipclient/brantock_helpers.h"

#include <atomic>
#include <string>
#include <string_view>

#include "platform/net/local_address.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"

bool MacText(const AgentMac& mac, wchar_t* out, std::size_t outSize) {
  // 13 is the 12 hexadecimal digits plus the terminator.
  if (out == nullptr || outSize < 13) return false;
  tolmira::text::copy_bounded(out, outSize, std::wstring_view(tolmira::text::widen(AgentMacText(mac))));
  return true;
}

int DoubleBackslashes(const wchar_t* in, wchar_t* out, std::size_t outSize) {
  if (in == nullptr || out == nullptr) return -1;
  std::wstring doubled;
  for (const wchar_t* c = in; *c != L'\0'; ++c) {
    doubled += *c;
    if (*c == L'\\') doubled += L'\\';
  }
  // For example, C:\a (4 characters) doubles to C:\\a (5 characters), so outSize must be at least
  // 6. With 5, the call returns -2 and nothing is copied.
  if (doubled.size() + 1 > outSize) return -2;
  tolmira::text::copy_bounded(out, outSize, std::wstring_view(doubled));
  return 0;
}

std::uint32_t LocalDiscoveryAddress() {
  static std::atomic<std::uint32_t> cached{0};
  // A failed lookup leaves 0, so the next call tries again; once an address is found, it is kept.
  if (cached == 0) cached = tolmira::net::local_ipv4_address().value_or(0);
  return cached;
}

std::uint32_t LocalInterfaceAddress() { return tolmira::net::local_ipv4_address().value_or(0); }
