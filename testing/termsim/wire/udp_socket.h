#pragma once
// A non-blocking UDP socket bound to one local address, owned by this object.
#include <netinet/in.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolmira::termsim {

struct Datagram {
  std::string bytes;
  sockaddr_in sender{};
};

class UdpSocket {
 public:
  // Binds address:port (port 0: a free port); none when that fails.
  static std::optional<UdpSocket> bind(const std::string& address, std::uint16_t port);
  UdpSocket(UdpSocket&& other) noexcept;
  UdpSocket& operator=(UdpSocket&& other) noexcept;
  ~UdpSocket();

  int fd() const { return fd_; }
  std::uint16_t port() const { return port_; }

  // Allows sending to broadcast addresses (127.255.255.255 too).
  bool enable_broadcast();

  // The next waiting datagram; none when nothing waits.
  std::optional<Datagram> receive();
  bool send_to(std::string_view bytes, const sockaddr_in& to);

 private:
  UdpSocket(int fd, std::uint16_t port) : fd_(fd), port_(port) {}
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace tolmira::termsim
