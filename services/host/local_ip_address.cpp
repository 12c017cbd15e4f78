// The local IPv4 address that the host writes for the PXE proxy and TFTP.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>

#include "platform/net/local_address.h"
#include "services/host/service_settings.h"

namespace {

// Never contacted: connecting a UDP socket only picks the local interface
// that routes there.
constexpr const char* kProbeAddress = "198.51.100.1";
constexpr std::uint16_t kProbePort = 7;

std::optional<DWORD> LocalEndOfRouteToProbe() {
  const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (probe < 0) return std::nullopt;
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(kProbePort);
  ::inet_pton(AF_INET, kProbeAddress, &remote.sin_addr);
  std::optional<DWORD> result;
  sockaddr_in local{};
  socklen_t length = sizeof(local);
  if (::connect(probe, reinterpret_cast<const sockaddr*>(&remote), sizeof(remote)) == 0 &&
      ::getsockname(probe, reinterpret_cast<sockaddr*>(&local), &length) == 0 && local.sin_addr.s_addr != 0) {
    result = ntohl(local.sin_addr.s_addr);
  }
  ::close(probe);
  return result;
}

}  // namespace

int GetLocalIPAddress(DWORD& address) {
  if (const std::optional<std::uint32_t> found = tolmira::net::local_ipv4_address()) {
    address = *found;
    return 0;
  }
  if (const std::optional<DWORD> routed = LocalEndOfRouteToProbe()) {
    address = *routed;
    return 0;
  }
  return -1;
}
