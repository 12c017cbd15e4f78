/*
 * Gathers the two values the report sends about the terminal, both read from the registry. One is
 * the first network card's adapter name, whose hardware address is then asked of the kernel with
 * SIOCGIFHWADDR on a short-lived datagram socket. The other is a decimal vendor id. Each falls
 * back to zeros rather than failing.
 */
#include "services/pausenotify/holdvane_terminal.h"

#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/net/socket/socket.h"
#include "platform/registry/registry.h"
#include "platform/text/text.h"

namespace registry = tolmira::registry;

namespace {

constexpr const wchar_t* kFirstCardKey = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards\\1";
constexpr const wchar_t* kVendorKey = L"Software\\Tolmira";
constexpr DWORD kValueChars = 260;

}  // namespace

AgentMac TerminalMac(std::string& error) {
  AgentMac mac{};
  std::wstring adapter;
  if (registry::read_string(registry::HKEY_LOCAL_MACHINE, kFirstCardKey, L"ServiceName", adapter, kValueChars) !=
          ERROR_SUCCESS ||
      adapter.empty()) {
    return mac;
  }
  const std::string name = tolmira::text::narrow(adapter);
  tolmira::net::Socket probe(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  ifreq request{};
  // A name that fills ifr_name would leave no room for the terminating zero, which the zeroed
  // request supplies after the memcpy; such a name is reported as ENODEV.
  if (name.size() >= sizeof request.ifr_name) {
    error = std::strerror(ENODEV);
    return mac;
  }
  std::memcpy(request.ifr_name, name.c_str(), name.size());
  if (!probe.valid() || ::ioctl(probe.native(), SIOCGIFHWADDR, &request) != 0) {
    error = std::strerror(errno);
    return mac;
  }
  std::memcpy(mac.data(), request.ifr_hwaddr.sa_data, mac.size());
  return mac;
}

std::int32_t TerminalVendorId() {
  std::wstring vendor;
  if (registry::read_string(registry::HKEY_LOCAL_MACHINE, kVendorKey, L"VendorID", vendor, kValueChars) !=
      ERROR_SUCCESS) {
    return 0;
  }
  // Text that is not a number gives 0; "23" gives 23.
  return static_cast<std::int32_t>(std::wcstol(vendor.c_str(), nullptr, 10));
}
