// tolmira-pxe-load: a load generator for PXE proxies. It sends PXE
// DHCPDISCOVERs at a steady rate from UDP port 68, each with a transaction
// id of its own and the MAC of one of N clients in turn, and counts the
// discoveries that got at least one reply (an OFFER; our proxy also sends an
// ACK) within a second of the last one sent.
//
//   tolmira-pxe-load ADDRESS RATE SECONDS CLIENTS
//
// prints "answered/s drop%" on one line: the discoveries answered per second
// of sending and the share of them that got no reply.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint16_t kServerPort = 67;
constexpr std::uint16_t kClientPort = 68;
constexpr std::size_t kHeaderBytes = 236;
constexpr std::array<std::uint8_t, 4> kMagicCookie{99, 130, 83, 99};
constexpr char kClassId[] = "PXEClient:Arch:00000:UNDI:002001";

// The MAC of client `n`: 02 (locally administered) then the number.
std::array<std::uint8_t, 6> MacOf(std::uint32_t n) {
  return {0x02, 0x00, static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
          static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
}

std::vector<std::uint8_t> Discover(std::uint32_t xid, const std::array<std::uint8_t, 6>& mac) {
  std::vector<std::uint8_t> packet(kHeaderBytes, 0);
  packet[0] = 1;  // BOOTREQUEST
  packet[1] = 1;  // Ethernet
  packet[2] = 6;
  for (int i = 0; i < 4; ++i) packet[4 + i] = static_cast<std::uint8_t>(xid >> (24 - 8 * i));
  packet[10] = 0x80;  // broadcast flag
  std::copy(mac.begin(), mac.end(), packet.begin() + 28);
  packet.insert(packet.end(), kMagicCookie.begin(), kMagicCookie.end());
  packet.insert(packet.end(), {53, 1, 1});                        // DHCPDISCOVER
  packet.insert(packet.end(), {93, 2, 0, 0});                     // client architecture: x86 BIOS
  packet.insert(packet.end(), {94, 3, 1, 2, 1});                  // network interface: UNDI 2.1
  packet.insert(packet.end(), {97, 17, 0});                       // client machine id
  packet.insert(packet.end(), 16, 0x11);
  packet.push_back(60);
  packet.push_back(static_cast<std::uint8_t>(sizeof(kClassId) - 1));
  packet.insert(packet.end(), kClassId, kClassId + sizeof(kClassId) - 1);
  packet.push_back(255);
  return packet;
}

std::uint32_t XidOf(const std::uint8_t* packet) {
  return (std::uint32_t{packet[4]} << 24) | (std::uint32_t{packet[5]} << 16) | (std::uint32_t{packet[6]} << 8) |
         packet[7];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s ADDRESS RATE SECONDS CLIENTS\n", argv[0]);
    return 2;
  }
  in_addr server{};
  if (inet_pton(AF_INET, argv[1], &server) != 1) return 2;
  const double rate = std::atof(argv[2]);
  const double seconds = std::atof(argv[3]);
  const auto clients = static_cast<std::uint32_t>(std::atol(argv[4]));
  if (rate <= 0 || seconds <= 0 || clients == 0) return 2;

  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const int buffer = 8 << 20;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(kClientPort);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    std::perror("bind port 68");
    return 1;
  }
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(kServerPort);
  to.sin_addr = server;

  const auto total = static_cast<std::uint32_t>(rate * seconds);
  const std::uint32_t firstXid = static_cast<std::uint32_t>(::getpid()) << 16;
  // Replies are read until every discovery is answered or none has come for
  // a second after the last one was sent.
  std::unordered_set<std::uint32_t> answered;
  std::atomic<bool> sending{true};
  std::thread receiver([&] {
    std::array<std::uint8_t, 1500> packet{};
    auto lastReply = Clock::now();
    while (answered.size() < total && (sending || Clock::now() - lastReply < std::chrono::seconds(1))) {
      pollfd ready{fd, POLLIN, 0};
      if (::poll(&ready, 1, 50) <= 0) continue;
      const ssize_t bytes = ::recv(fd, packet.data(), packet.size(), 0);
      if (bytes < static_cast<ssize_t>(kHeaderBytes) || packet[0] != 2) continue;
      const std::uint32_t xid = XidOf(packet.data());
      if (xid - firstXid < total) answered.insert(xid);
      lastReply = Clock::now();
    }
  });

  const auto start = Clock::now();
  const auto interval = std::chrono::duration<double>(1.0 / rate);
  for (std::uint32_t i = 0; i < total; ++i) {
    std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(interval * i));
    const auto packet = Discover(firstXid + i, MacOf(i % clients));
    ::sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
  const double sent = std::chrono::duration<double>(Clock::now() - start).count();
  sending = false;
  receiver.join();
  ::close(fd);
  const double share = 100.0 * static_cast<double>(total - answered.size()) / total;
  std::printf("%.0f %.1f\n", static_cast<double>(answered.size()) / sent, share);
  return 0;
}
