// tolmira-bench-trap-silent: how soon a terminal's traps are stored while
// senders that never answer the query for their MAC (terminals that are
// down, or spoofed senders) send traps too. Our trap intake runs as
// tolmira-bench-trap-service (beside this program, or SERVICE) on loopback;
// the terminal is a simulated one (termsim) at 127.0.0.2 that answers the
// query. Each silent sender is an address of 127.1.0.0/16 whose socket is
// bound where the service asks and never answers, so that every query for
// it waits for its time-out.
//
//   tolmira-bench-trap-silent SILENT NEW_PER_SECOND SECONDS [SERVICE]
//
// SILENT senders, NEW_PER_SECOND of them joining each second (0: all at the
// start), each sending a trap a second from when it joins; the terminal
// sends a trap every 100 ms for SECONDS seconds (after one trap that makes
// it known to the service). Prints one line: how many of the terminal's
// traps were stored and, in milliseconds from sending to stored, their
// median, 95th percentile and maximum. Needs no namespace: everything stays
// on loopback.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/address.h"
#include "platform/net/socket/udp.h"
#include "testing/process/child_process.h"
#include "testing/snmp/snmpd_peer.h"
#include "testing/snmp/trap_message.h"
#include "testing/termsim/process/termsim_process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kTerminalInterval = std::chrono::milliseconds(100);
constexpr auto kTick = std::chrono::milliseconds(10);
constexpr auto kDrain = std::chrono::seconds(60);

class Sender {
 public:
  Sender(const std::array<std::uint8_t, 4>& agent, std::uint16_t port) : agent_(agent) {
    const std::uint32_t address = std::uint32_t{agent[0]} << 24 | std::uint32_t{agent[1]} << 16 |
                                  std::uint32_t{agent[2]} << 8 | agent[3];
    if (socket_.bind(address, port) != 0) {
      std::fprintf(stderr, "cannot bind a sender\n");
      std::exit(1);
    }
  }
  void Send(std::uint16_t trapPort, std::int32_t code) {
    const std::string message = tolmira::testing::EnterpriseTrapMessage(agent_, code);
    socket_.send_to(tolmira::net::kLoopback, trapPort,
                    std::span(reinterpret_cast<const std::uint8_t*>(message.data()), message.size()));
  }

 private:
  std::array<std::uint8_t, 4> agent_;
  tolmira::net::UdpSocket socket_;
};

std::array<std::uint8_t, 4> SilentAgent(std::size_t i) {
  return {127, 1, static_cast<std::uint8_t>(i / 250), static_cast<std::uint8_t>(i % 250 + 1)};
}

// Raises the limit of open files to what the silent senders' sockets need.
void AllowSockets(int count) {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = std::max<rlim_t>(limit.rlim_cur, std::min<rlim_t>(limit.rlim_max, count + 256));
  setrlimit(RLIMIT_NOFILE, &limit);
}

// The service writes one empty line per trap stored, after "listening".
bool AwaitStoredLine(tolmira::testing::ChildProcess& service, std::chrono::milliseconds timeout) {
  const std::optional<std::string> line = service.read_line(timeout);
  return line && line->empty();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: %s SILENT NEW_PER_SECOND SECONDS [SERVICE]\n", argv[0]);
    return 2;
  }
  const int silentCount = std::atoi(argv[1]);
  const int newPerSecond = std::atoi(argv[2]);
  const int seconds = std::atoi(argv[3]);
  const fs::path serviceProgram =
      argc == 5 ? fs::path(argv[4]) : fs::absolute(argv[0]).parent_path() / "tolmira-bench-trap-service";
  AllowSockets(silentCount);
  const fs::path root = fs::temp_directory_path() / ("trap-silent-" + std::to_string(getpid()));
  fs::create_directories(root);

  tolmira::testing::TermsimOptions options;
  options.units = {{"127.0.0.2", "00A0C9000002", "KLX4100", {}}};
  tolmira::testing::Termsim terminalSim(options);
  const std::uint16_t trapPort = tolmira::snmp::test::free_udp_port();
  tolmira::testing::ChildProcess service(
      {serviceProgram.string()},
      {"TOLMIRA_ROOT=" + root.string(), "TOLMIRA_SNMP_TRAP_PORT=" + std::to_string(trapPort),
       "TOLMIRA_SNMP_AGENT_PORT=" + std::to_string(terminalSim.snmp_port())},
      {.error_to_output = true});
  if (service.read_line(std::chrono::seconds(30)) != "listening") return 1;

  Sender terminal({127, 0, 0, 2}, 0);
  terminal.Send(trapPort, 0);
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
    while (static_cast<int>(silent.size()) < joined) silent.emplace_back(SilentAgent(silent.size()), terminalSim.snmp_port());
    // Each silent sender sends once a second, in the tick of its own offset.
    const auto tickOfSecond = static_cast<std::size_t>((tick - start) / kTick) % ticksPerSecond;
    for (std::size_t i = tickOfSecond; i < silent.size(); i += ticksPerSecond) silent[i].Send(trapPort, 0);
    if (tick >= nextTerminal) {
      sent.push_back(Clock::now());
      terminal.Send(trapPort, static_cast<std::int32_t>(sent.size()));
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
  service.terminate(std::chrono::seconds(30));
  fs::remove_all(root);
  return latencies.size() == sent.size() ? 0 : 1;
}
