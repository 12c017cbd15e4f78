// Started with the capabilities of a service's systemd unit only, inside a
// network namespace of its own: does what the services need (the boot ports
// UDP 67, 69 and 4011 bound at once with broadcasts allowed, a raw ICMP
// socket) and checks that it can do nothing beyond them (make a namespace).
// Exit code 0 when all of it holds; otherwise it prints what did not.
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/net/socket/udp.h"

namespace {

constexpr std::uint16_t kServicePorts[] = {67, 69, 4011};

int Failed(const char* what, int error) {
  std::printf("%s: %s\n", what, std::strerror(error));
  return 1;
}

}  // namespace

int main() {
  std::vector<tolmira::net::UdpSocket> bound(std::size(kServicePorts));
  for (std::size_t i = 0; i < bound.size(); ++i) {
    if (!bound[i].valid()) return Failed("UDP socket", bound[i].error());
    if (const int error = bound[i].set_broadcast(true)) return Failed("broadcasts", error);
    if (const int error = bound[i].bind(INADDR_ANY, kServicePorts[i])) {
      std::printf("port %u ", kServicePorts[i]);
      return Failed("bind", error);
    }
  }
  const int icmp = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (icmp < 0) return Failed("raw ICMP socket", errno);
  ::close(icmp);
  if (::unshare(CLONE_NEWNET) == 0) {
    std::printf("a new network namespace was allowed\n");
    return 1;
  }
  return 0;
}
