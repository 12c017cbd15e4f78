// tolmira-udp-stream: the ceiling of a stream of UDP datagrams on a link, the
// measure the windowed TFTP figure is set against. The sender sends
// datagrams of SIZE bytes as fast as the system takes them (64 a call); the
// receiver, with a 4 MiB receive buffer, takes up to 64 a call and prints
// the MiB/s received from its first datagram to its last (the stream ends
// after SECONDS, or after half a second without a datagram).
//
//   tolmira-udp-stream send ADDRESS PORT SIZE SECONDS
//   tolmira-udp-stream receive PORT SECONDS
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBatch = 64;
constexpr int kReceiveBuffer = 4 << 20;

int Send(const char* address, int port, std::size_t size, double seconds) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(static_cast<std::uint16_t>(port));
  if (fd < 0 || ::inet_pton(AF_INET, address, &target.sin_addr) != 1) return 1;
  std::vector<char> payload(size, 'x');
  iovec part{payload.data(), payload.size()};
  std::vector<mmsghdr> messages(kBatch);
  for (mmsghdr& message : messages) {
    message.msg_hdr.msg_name = &target;
    message.msg_hdr.msg_namelen = sizeof target;
    message.msg_hdr.msg_iov = &part;
    message.msg_hdr.msg_iovlen = 1;
  }
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) ::sendmmsg(fd, messages.data(), kBatch, 0);
  ::close(fd);
  return 0;
}

int Receive(int port, double seconds) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(static_cast<std::uint16_t>(port));
  if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) return 1;
  // A buffer that holds a few milliseconds of the stream, so that the
  // figure is the link's and not the receiver's scheduling (root may set it
  // beyond the system's limit).
  const int size = kReceiveBuffer;
  if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0) {
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  }
  std::puts("listening");
  std::fflush(stdout);
  std::vector<char> buffer(kBatch * 2048);
  std::vector<iovec> parts(kBatch);
  std::vector<mmsghdr> messages(kBatch);
  for (int i = 0; i < kBatch; ++i) {
    parts[i] = {buffer.data() + i * 2048, 2048};
    messages[i].msg_hdr.msg_iov = &parts[i];
    messages[i].msg_hdr.msg_iovlen = 1;
  }
  std::uint64_t bytes = 0;
  Clock::time_point first;
  Clock::time_point last;
  pollfd wait{fd, POLLIN, 0};
  if (::poll(&wait, 1, 30000) <= 0) return 1;
  const timeval idle{0, 500000};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &idle, sizeof idle);
  for (;;) {
    if (bytes > 0 && (last - first > std::chrono::duration<double>(seconds))) break;
    const int n = ::recvmmsg(fd, messages.data(), kBatch, MSG_WAITFORONE, nullptr);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (bytes == 0) first = Clock::now();
    for (int i = 0; i < n; ++i) bytes += messages[i].msg_len;
    last = Clock::now();
  }
  const double elapsed = std::chrono::duration<double>(last - first).count();
  std::printf("%.1f\n", elapsed > 0 ? static_cast<double>(bytes) / elapsed / (1 << 20) : 0.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "send" && argc == 6) return Send(argv[2], std::atoi(argv[3]), std::strtoul(argv[4], nullptr, 10), std::atof(argv[5]));
  if (mode == "receive" && argc == 4) return Receive(std::atoi(argv[2]), std::atof(argv[3]));
  std::fprintf(stderr, "usage: %s send ADDRESS PORT SIZE SECONDS | receive PORT SECONDS\n", argv[0]);
  return 2;
}
