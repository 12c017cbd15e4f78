// tolmira-pxe-load: a load generator for PXE proxies. It sends PXE
// DHCPDISCOVERs at a steady rate from UDP port 68, each with a transaction
// id of its own and the MAC of one of N clients in turn, and notes when each
// got its first reply (an OFFER; our proxy also sends an ACK). A discovery
// counts as answered only when that reply came within a second of it, as a
// terminal's firmware waits no longer before it sends again; replies are
// read until a second after the last discovery, and no later.
//
//   tolmira-pxe-load ADDRESS RATE SECONDS CLIENTS
//
// prints on one line "answered/s drop% p50 p90 p99 offered/s": the
// discoveries answered within a second per second of sending, the share of
// them that were not, the 50th, 90th and 99th percentile of the answered
// ones' reply times in milliseconds, and the rate actually sent.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/lib/pxe_client_packets.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace bench_pxe;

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
  // When each discovery was sent and how long its first reply took, in
  // nanoseconds from the start (0: not yet).
  std::vector<std::atomic<std::int64_t>> sentAt(total);
  std::vector<std::int64_t> replyTime(total, 0);
  std::atomic<std::int64_t> lastSent{-1};
  const auto start = Clock::now();
  const auto since_start = [&] {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
  };
  constexpr std::int64_t kWindow = 1'000'000'000;  // a reply counts within a second

  std::thread receiver([&] {
    std::array<std::uint8_t, 1500> packet{};
    for (;;) {
      const std::int64_t last = lastSent.load();
      if (last >= 0 && since_start() > last + kWindow) break;
      pollfd ready{fd, POLLIN, 0};
      if (::poll(&ready, 1, 20) <= 0) continue;
      const ssize_t bytes = ::recv(fd, packet.data(), packet.size(), 0);
      const std::int64_t now = since_start();
      if (bytes < static_cast<ssize_t>(kHeaderBytes) || packet[0] != 2) continue;
      const std::uint32_t n = XidOf(packet.data()) - firstXid;
      if (n >= total || replyTime[n] != 0) continue;
      const std::int64_t sent = sentAt[n].load(std::memory_order_acquire);
      if (sent > 0) replyTime[n] = std::max<std::int64_t>(now - sent, 1);
    }
  });

  const auto interval = std::chrono::duration<double>(1.0 / rate);
  for (std::uint32_t i = 0; i < total; ++i) {
    std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(interval * i));
    const auto packet = Discover(firstXid + i, MacOf(i % clients));
    sentAt[i].store(std::max<std::int64_t>(since_start(), 1), std::memory_order_release);
    ::sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
  const std::int64_t sendingEnded = since_start();
  lastSent = sendingEnded;
  receiver.join();
  ::close(fd);

  std::vector<double> answeredMs;
  for (const std::int64_t took : replyTime) {
    if (took > 0 && took <= kWindow) answeredMs.push_back(static_cast<double>(took) / 1e6);
  }
  std::sort(answeredMs.begin(), answeredMs.end());
  const auto percentile = [&](double p) {
    if (answeredMs.empty()) return 0.0;
    return answeredMs[std::min(answeredMs.size() - 1, static_cast<std::size_t>(p * answeredMs.size()))];
  };
  const double sent = static_cast<double>(sendingEnded) / 1e9;
  const double share = 100.0 * static_cast<double>(total - answeredMs.size()) / total;
  std::printf("%.0f %.1f %.2f %.2f %.2f %.0f\n", static_cast<double>(answeredMs.size()) / sent, share,
              percentile(0.5), percentile(0.9), percentile(0.99), total / sent);
  return 0;
}
