// tolmira-bench-trap-silent: how soon a terminal's traps are stored while
// senders that never answer the query for their MAC (terminals that are
// down, or spoofed senders) send traps too. trap.sh starts our trap intake
// (tolmira-bench-trap-service) on loopback, taking traps at TRAP_PORT and
// asking terminals at AGENT_PORT, with its standard error and output on
// this program's standard input, and a simulated terminal (termsim) at
// 127.0.0.2 that answers the query at AGENT_PORT. Each silent sender is an
// address of 127.1.0.0/16 whose socket is bound at AGENT_PORT and never
// answers, so that every query for it waits for its time-out.
//
//   tolmira-bench-trap-silent SILENT NEW_PER_SECOND SECONDS TRAP_PORT AGENT_PORT
//
// SILENT senders, NEW_PER_SECOND of them joining each second (0: all at the
// start), each sending a trap a second from when it joins; the terminal
// sends a trap every 100 ms for SECONDS seconds (after one trap that makes
// it known to the service). Prints one line: how many of the terminal's
// traps were stored and, in milliseconds from sending to stored, their
// median, 95th percentile and maximum.
#include <arpa/inet.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/trap/trap_encoder.h"
#include "platform/net/address.h"
#include "platform/net/socket/udp.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kTerminalInterval = std::chrono::milliseconds(100);
constexpr auto kTick = std::chrono::milliseconds(10);
constexpr auto kDrain = std::chrono::seconds(60);
constexpr auto kServiceStart = std::chrono::seconds(30);

class Sender {
 public:
  // `agent` in host order.
  Sender(std::uint32_t agent, std::uint16_t port) : agent_(htonl(agent)) {
    if (socket_.bind(agent, port) != 0) {
      std::fprintf(stderr, "cannot bind a sender\n");
      std::exit(1);
    }
  }
  void Send(TrapEncoder& encoder, std::uint16_t trapPort, std::int32_t code) {
    const std::string_view message = encoder.Encode(agent_, code);
    socket_.send_to(tolmira::net::kLoopback, trapPort,
                    std::span(reinterpret_cast<const std::uint8_t*>(message.data()), message.size()));
  }

 private:
  in_addr_t agent_;
  tolmira::net::UdpSocket socket_;
};

std::uint32_t SilentAgent(std::size_t i) {
  return std::uint32_t{127} << 24 | std::uint32_t{1} << 16 | static_cast<std::uint32_t>(i / 250) << 8 |
         static_cast<std::uint32_t>(i % 250 + 1);
}

// Raises the limit of open files to what the silent senders' sockets need.
void AllowSockets(int count) {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = std::max<rlim_t>(limit.rlim_cur, std::min<rlim_t>(limit.rlim_max, count + 256));
  setrlimit(RLIMIT_NOFILE, &limit);
}

// The service's lines, as they come on standard input.
class ServiceLines {
 public:
  // The next line; none when the input ended or nothing came in time.
  std::optional<std::string> Next(std::chrono::milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    std::size_t end = pending_.find('\n');
    while (end == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      pollfd input{STDIN_FILENO, POLLIN, 0};
      if (left.count() <= 0 || poll(&input, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
      char buffer[4096];
      const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
      if (got <= 0) return std::nullopt;
      pending_.append(buffer, static_cast<std::size_t>(got));
      end = pending_.find('\n');
    }
    std::string line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    return line;
  }

 private:
  std::string pending_;
};

// The service writes one empty line per trap stored, after "listening".
bool AwaitStoredLine(ServiceLines& service, std::chrono::milliseconds timeout) {
  const std::optional<std::string> line = service.Next(timeout);
  return line && line->empty();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s SILENT NEW_PER_SECOND SECONDS TRAP_PORT AGENT_PORT\n", argv[0]);
    return 2;
  }
  const int silentCount = std::atoi(argv[1]);
  const int newPerSecond = std::atoi(argv[2]);
  const int seconds = std::atoi(argv[3]);
  const auto trapPort = static_cast<std::uint16_t>(std::atoi(argv[4]));
  const auto agentPort = static_cast<std::uint16_t>(std::atoi(argv[5]));
  AllowSockets(silentCount);
  ServiceLines service;
  if (service.Next(kServiceStart) != "listening") {
    std::fprintf(stderr, "the trap service did not start listening\n");
    return 1;
  }

  TrapEncoder encoder;
  Sender terminal(std::uint32_t{127} << 24 | 2, 0);
  terminal.Send(encoder, trapPort, 0);
  if (!AwaitStoredLine(service, kDrain)) return 1;

  // When each of the terminal's further traps was stored: the service
  // stores the terminal's traps only, in the order sent.
  const std::size_t expected = static_cast<std::size_t>(seconds) * (std::chrono::seconds(1) / kTerminalInterval) + 1;
  std::vector<Clock::time_point> storedAt;
  storedAt.reserve(expected);
  std::atomic<std::size_t> sentCount = 0;
  std::atomic<bool> sending = true;
  std::thread watcher([&] {
    while (sending || storedAt.size() < sentCount) {
      if (!AwaitStoredLine(service, kDrain)) return;
      storedAt.push_back(Clock::now());
    }
  });

  std::vector<Sender> silent;
  silent.reserve(static_cast<std::size_t>(silentCount));
  std::vector<Clock::time_point> sent;
  sent.reserve(expected);
  const auto ticksPerSecond = static_cast<std::size_t>(std::chrono::seconds(1) / kTick);
  const Clock::time_point start = Clock::now();
  Clock::time_point nextTerminal = start;
  for (Clock::time_point tick = start; sent.size() < expected; tick += kTick) {
    std::this_thread::sleep_until(tick);
    const double elapsed = std::chrono::duration<double>(tick - start).count();
    const int joined =
        newPerSecond == 0 ? silentCount : std::min(silentCount, static_cast<int>(elapsed * newPerSecond) + 1);
    while (static_cast<int>(silent.size()) < joined) silent.emplace_back(SilentAgent(silent.size()), agentPort);
    // Each silent sender sends once a second, in the tick of its own offset.
    const auto tickOfSecond = static_cast<std::size_t>((tick - start) / kTick) % ticksPerSecond;
    for (std::size_t i = tickOfSecond; i < silent.size(); i += ticksPerSecond) silent[i].Send(encoder, trapPort, 0);
    if (tick >= nextTerminal) {
      sent.push_back(Clock::now());
      terminal.Send(encoder, trapPort, static_cast<std::int32_t>(sent.size()));
      sentCount = sent.size();
      nextTerminal += kTerminalInterval;
    }
  }
  sending = false;
  watcher.join();

  std::vector<double> latencies;
  for (std::size_t n = 0; n < sent.size() && n < storedAt.size(); ++n) {
    latencies.push_back(std::chrono::duration<double, std::milli>(storedAt[n] - sent[n]).count());
  }
  std::sort(latencies.begin(), latencies.end());
  const auto at = [&](double share) {
    return latencies.empty() ? 0.0
                             : latencies[std::min(latencies.size() - 1, static_cast<std::size_t>(share * latencies.size()))];
  };
  std::printf("terminal traps %zu of %zu stored: median %.1f ms, p95 %.1f ms, max %.1f ms\n", latencies.size(),
              sent.size(), at(0.5), at(0.95), latencies.empty() ? 0.0 : latencies.back());
  return latencies.size() == sent.size() ? 0 : 1;
}
