// tolmira-pxe-load: a load generator for PXE proxies. It sends PXE
// DHCPDISCOVERs at a steady rate from UDP port 68, each with a transaction
// id of its own and the MAC of one of N clients in turn, and notes when each
// got its first reply (an OFFER; our proxy also sends an ACK). A discovery
// counts as answered only when that reply came within a second of it, as a
// terminal's firmware waits no longer before it sends again; replies are
// read until a second after the last discovery, and no later.
//
//   tolmira-pxe-load ADDRESS RATE SECONDS CLIENTS [FIRST STEP]
//
// prints on one line "answered/s drop% p50 p90 p99 offered/s": the
// discoveries answered within a second per second of sending, the share of
// them that were not, the 50th, 90th and 99th percentile of the answered
// ones' reply times in milliseconds, and the rate actually sent. Discoveries
// are sent, and replies read, up to 64 in one system call, so that the load
// holds its rate past 100,000 a second.
//
// With FIRST and STEP (the fleet's clients FIRST, FIRST + STEP, ... have an
// image boot to take, which the proxy decides on its database), a second
// line on standard error gives the same percentiles and share dropped for
// those clients' discoveries and for the others' apart: "image boots:
// drop% p50 p90 p99; the others: drop% p50 p90 p99".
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

// Datagrams sent or read in one system call at most.
constexpr std::size_t kBatch = 64;

// Gives a discovery made from the model its transaction id and client MAC.
void SetXidAndMac(std::vector<std::uint8_t>& packet, std::uint32_t xid, const Mac& mac) {
  for (int i = 0; i < 4; ++i) packet[4 + i] = static_cast<std::uint8_t>(xid >> (24 - 8 * i));
  std::copy(mac.begin(), mac.end(), packet.begin() + 28);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 7) {
    std::fprintf(stderr, "usage: %s ADDRESS RATE SECONDS CLIENTS [FIRST STEP]\n", argv[0]);
    return 2;
  }
  in_addr server{};
  if (inet_pton(AF_INET, argv[1], &server) != 1) return 2;
  const double rate = std::atof(argv[2]);
  const double seconds = std::atof(argv[3]);
  const auto clients = static_cast<std::uint32_t>(std::atol(argv[4]));
  if (rate <= 0 || seconds <= 0 || clients == 0) return 2;
  const bool split = argc == 7;
  const auto imageFirst = split ? static_cast<std::uint32_t>(std::atol(argv[5])) : 0;
  const auto imageStep = split ? static_cast<std::uint32_t>(std::atol(argv[6])) : 0;
  if (split && imageStep == 0) return 2;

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

  // Replies are read several at a time, so that the reading keeps up with
  // a server that answers each discovery twice at the highest rates.
  std::thread receiver([&] {
    std::vector<std::array<std::uint8_t, 1500>> packets(kBatch);
    std::array<mmsghdr, kBatch> messages{};
    std::array<iovec, kBatch> parts{};
    for (std::size_t i = 0; i < kBatch; ++i) {
      parts[i] = {packets[i].data(), packets[i].size()};
      messages[i].msg_hdr.msg_iov = &parts[i];
      messages[i].msg_hdr.msg_iovlen = 1;
    }
    for (;;) {
      const std::int64_t last = lastSent.load();
      if (last >= 0 && since_start() > last + kWindow) break;
      pollfd ready{fd, POLLIN, 0};
      if (::poll(&ready, 1, 20) <= 0) continue;
      const int count = ::recvmmsg(fd, messages.data(), kBatch, MSG_DONTWAIT, nullptr);
      const std::int64_t now = since_start();
      for (int m = 0; m < count; ++m) {
        const std::uint8_t* packet = packets[static_cast<std::size_t>(m)].data();
        if (messages[static_cast<std::size_t>(m)].msg_len < kHeaderBytes || packet[0] != 2) continue;
        const std::uint32_t n = XidOf(packet) - firstXid;
        if (n >= total || replyTime[n] != 0) continue;
        const std::int64_t sent = sentAt[n].load(std::memory_order_acquire);
        if (sent > 0) replyTime[n] = std::max<std::int64_t>(now - sent, 1);
      }
    }
  });

  // Each discovery is sent when its time has come: the ones due at once go
  // out in one call, so that the rate holds at the highest rates too.
  const std::vector<std::uint8_t> model = Discover(0, MacOf(0));
  std::vector<std::vector<std::uint8_t>> batch(kBatch, model);
  std::array<mmsghdr, kBatch> messages{};
  std::array<iovec, kBatch> parts{};
  for (std::uint32_t i = 0; i < total;) {
    const double due = std::chrono::duration<double>(Clock::now() - start).count() * rate;
    const std::uint32_t until = std::min<std::uint32_t>(total, static_cast<std::uint32_t>(due) + 1);
    if (until <= i) {
      std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                                std::chrono::duration<double>(i / rate)));
      continue;
    }
    const std::uint32_t count = std::min<std::uint32_t>(until - i, kBatch);
    const std::int64_t now = std::max<std::int64_t>(since_start(), 1);
    for (std::uint32_t k = 0; k < count; ++k) {
      SetXidAndMac(batch[k], firstXid + i + k, MacOf((i + k) % clients));
      sentAt[i + k].store(now, std::memory_order_release);
      parts[k] = {batch[k].data(), batch[k].size()};
      messages[k] = {};
      messages[k].msg_hdr.msg_name = &to;
      messages[k].msg_hdr.msg_namelen = sizeof to;
      messages[k].msg_hdr.msg_iov = &parts[k];
      messages[k].msg_hdr.msg_iovlen = 1;
    }
    const int sent = ::sendmmsg(fd, messages.data(), count, 0);
    i += sent > 0 ? static_cast<std::uint32_t>(sent) : count;  // one that cannot be sent is lost
  }
  const std::int64_t sendingEnded = since_start();
  lastSent = sendingEnded;
  receiver.join();
  ::close(fd);

  // The reply times of the discoveries answered in time, sorted, and of how
  // many discoveries they are.
  struct Answered {
    std::vector<double> ms;
    std::uint32_t sent = 0;
    double percentile(double p) const {
      return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, static_cast<std::size_t>(p * ms.size()))];
    }
    double dropped() const { return sent == 0 ? 0.0 : 100.0 * static_cast<double>(sent - ms.size()) / sent; }
  };
  Answered all, images, others;
  for (std::uint32_t n = 0; n < total; ++n) {
    const std::uint32_t client = n % clients;
    const bool image = split && client >= imageFirst && (client - imageFirst) % imageStep == 0;
    Answered& group = image ? images : others;
    ++all.sent;
    ++group.sent;
    const std::int64_t took = replyTime[n];
    if (took > 0 && took <= kWindow) {
      all.ms.push_back(static_cast<double>(took) / 1e6);
      group.ms.push_back(all.ms.back());
    }
  }
  for (Answered* answered : {&all, &images, &others}) std::sort(answered->ms.begin(), answered->ms.end());
  const double sent = static_cast<double>(sendingEnded) / 1e9;
  std::printf("%.0f %.1f %.2f %.2f %.2f %.0f\n", static_cast<double>(all.ms.size()) / sent, all.dropped(),
              all.percentile(0.5), all.percentile(0.9), all.percentile(0.99), total / sent);
  if (split) {
    std::fprintf(stderr, "image boots: %.1f %.2f %.2f %.2f; the others: %.1f %.2f %.2f %.2f\n", images.dropped(),
                 images.percentile(0.5), images.percentile(0.9), images.percentile(0.99), others.dropped(),
                 others.percentile(0.5), others.percentile(0.9), others.percentile(0.99));
  }
  return 0;
}
