// tolmira-storm-terminals: the terminals of a fleet as the power comes back.
// Each of TERMINALS terminals sends a PXE DHCPDISCOVER at a moment of its own
// within the first SPREAD seconds and, while no offer comes, again after 4,
// 8 and 16 s, giving up 32 s after the last (a PXE ROM's timeouts). Its
// first offer decides: when the boot menu's first item is the local boot,
// the terminal boots from its disk; else it asks the item's boot server for
// it (again after 1, 2 and 3 s without an answer; 4 s after the last its boot
// starts over with a DHCPDISCOVER) and reads the file named in the answer by
// TFTP, once, as its firmware does (boot_file_reads.h): a read refused with
// an error, or given up, is a failed boot. A terminal keeps one transaction
// id throughout, as a firmware does. Written apart from the project's PXE and
// TFTP code, which it measures.
//
//   tolmira-storm-terminals SERVER TERMINALS SPREAD LIMIT FIRST_ADDRESS FILE_BYTES
//
// Terminal n has the MAC 02:00:n (as the benchmarks' fleets) and the address
// FIRST_ADDRESS + n, from which it reads its file (the client side routes
// that block to itself). Its DHCPDISCOVERs go to SERVER, port 67, and its
// boot-server requests to port 4011, both from this side's own address, which
// a boot-server request carries as the client's (dnsmasq answers one only
// from a client in its proxy's subnet); the answers come to port 68. The run
// ends when every
// terminal has booted, failed or given up, or LIMIT seconds after the start.
// It prints one line of NAME=VALUE: terminals, images (the terminals told to
// read a file), booted, first_read_boots (image boots whose file came whole
// on a read request sent once), failed_boots (reads refused, unanswered or
// stalled), gave_up (no offer); all_offered, all_files and all_booted, the
// seconds from the start until the last terminal had its first offer, its
// file read whole, or either (of those that did); booted_60s, the terminals
// booted within 60 s of the start; offer_p50, _p90, _p99 and _max, and
// file_p50 ... file_max: the seconds from each terminal's first DHCPDISCOVER
// to its first offer and to its file read whole; and what was sent again,
// refused (tftp_refused: ERROR answers), unanswered or stalled.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "bench/lib/pxe_client_packets.h"
#include "bench/storm/boot_file_reads.h"
#include "bench/storm/pxe_reply.h"

namespace {

using storm::Clock;
using Seconds = std::chrono::duration<double>;

constexpr double kDiscoverWaits[] = {4, 8, 16, 32};
constexpr double kBootServerWaits[] = {1, 2, 3, 4};
constexpr std::size_t kReadWorkers = 4;
constexpr std::uint16_t kLocalBoot = 0;

struct Terminal {
  enum class Step { off, discovering, askingBootServer, reading, booted, gaveUp };
  Step step = Step::off;
  double firstDiscover = 0;  // seconds from the start
  double offerAt = -1;
  double bootedAt = -1;  // booted from its disk
  std::uint32_t xid = 0;
  int sends = 0;  // of the current DHCPDISCOVER or boot-server request
  std::uint16_t item = 0;
  std::uint32_t bootServer = 0;
  std::uint64_t generation = 0;  // of its timer
};

struct Timer {
  double at;
  std::uint32_t terminal;
  std::uint64_t generation;
  bool operator>(const Timer& other) const { return at > other.at; }
};

struct Counts {
  std::uint64_t discoversResent = 0;
  std::uint64_t bootServerResent = 0;
  std::uint64_t bootsStartedOver = 0;
};

void SendTo(int fd, std::uint32_t address, std::uint16_t port, const std::vector<std::uint8_t>& packet) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(address);
  ::sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

// This side's address towards `server` (host order).
std::uint32_t LocalAddressTowards(std::uint32_t server) {
  const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(bench_pxe::kServerPort);
  to.sin_addr.s_addr = htonl(server);
  sockaddr_in local{};
  socklen_t size = sizeof local;
  const bool known = ::connect(probe, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
                     ::getsockname(probe, reinterpret_cast<sockaddr*>(&local), &size) == 0;
  ::close(probe);
  return known ? ntohl(local.sin_addr.s_addr) : 0;
}

double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(share * values.size()))];
}

class Storm {
 public:
  Storm(int fd, std::uint32_t server, std::size_t terminals, double spread, std::uint32_t firstAddress,
        std::uint64_t fileBytes)
      : fd_(fd),
        server_(server),
        firstAddress_(firstAddress),
        start_(Clock::now()),
        terminals_(terminals),
        ownAddress_(LocalAddressTowards(server)),
        reads_(kReadWorkers, terminals, fileBytes, start_) {
    const auto firstXid = static_cast<std::uint32_t>(::getpid()) << 20;
    std::mt19937 random(1);
    std::uniform_real_distribution<double> moment(0, spread);
    for (std::uint32_t n = 0; n < terminals; ++n) {
      terminals_[n].xid = firstXid + n;
      terminals_[n].firstDiscover = moment(random);
      arm(n, terminals_[n].firstDiscover);
    }
  }

  void run(double limit) {
    std::vector<std::uint8_t> packet(2048);
    while (finished() < terminals_.size()) {
      const double now = elapsed();
      if (now >= limit) break;
      const double next = timers_.empty() ? limit : std::min(timers_.top().at, limit);
      pollfd ready{fd_, POLLIN, 0};
      ::poll(&ready, 1, static_cast<int>(std::clamp((next - now) * 1000, 0.0, 50.0)));
      for (;;) {
        const ssize_t size = ::recv(fd_, packet.data(), packet.size(), MSG_DONTWAIT);
        if (size <= 0) break;
        receive(std::span(packet).first(static_cast<std::size_t>(size)));
      }
      fireTimers();
    }
  }

  void report() const {
    std::size_t images = 0;
    std::size_t booted = 0;
    std::size_t gaveUp = 0;
    std::size_t bootedIn60s = 0;
    double allOffered = 0;
    double allFiles = 0;
    double allBooted = 0;
    std::vector<double> offers;
    std::vector<double> files;
    for (std::uint32_t n = 0; n < terminals_.size(); ++n) {
      const Terminal& terminal = terminals_[n];
      if (terminal.step == Terminal::Step::gaveUp) ++gaveUp;
      if (terminal.offerAt >= 0) {
        offers.push_back(terminal.offerAt - terminal.firstDiscover);
        allOffered = std::max(allOffered, terminal.offerAt);
      }
      double bootedAt = terminal.bootedAt;
      if (terminal.item != kLocalBoot) {
        ++images;
        bootedAt = reads_.doneAt(n);
        if (bootedAt >= 0) {
          files.push_back(bootedAt - terminal.firstDiscover);
          allFiles = std::max(allFiles, bootedAt);
        }
      }
      if (bootedAt < 0) continue;
      ++booted;
      allBooted = std::max(allBooted, bootedAt);
      if (bootedAt <= 60) ++bootedIn60s;
    }
    std::printf("terminals=%zu images=%zu booted=%zu first_read_boots=%llu failed_boots=%zu gave_up=%zu "
                "all_offered=%.2f all_files=%.2f all_booted=%.2f booted_60s=%zu offer_p50=%.3f offer_p90=%.3f offer_p99=%.3f offer_max=%.3f file_p50=%.3f "
                "file_p90=%.3f file_p99=%.3f file_max=%.3f discovers_resent=%llu bootserver_resent=%llu "
                "boots_started_over=%llu tftp_refused=%llu tftp_unanswered=%llu tftp_stalled=%llu tftp_resent=%llu\n",
                terminals_.size(), images, booted,
                static_cast<unsigned long long>(reads_.counts().firstRequest.load()), reads_.failed(), gaveUp,
                allOffered, allFiles, allBooted, bootedIn60s,
                Percentile(offers, 0.5), Percentile(offers, 0.9), Percentile(offers, 0.99), Percentile(offers, 1),
                Percentile(files, 0.5), Percentile(files, 0.9), Percentile(files, 0.99), Percentile(files, 1),
                static_cast<unsigned long long>(counts_.discoversResent),
                static_cast<unsigned long long>(counts_.bootServerResent),
                static_cast<unsigned long long>(counts_.bootsStartedOver),
                static_cast<unsigned long long>(reads_.counts().refused.load()),
                static_cast<unsigned long long>(reads_.counts().unanswered.load()),
                static_cast<unsigned long long>(reads_.counts().stalled.load()),
                static_cast<unsigned long long>(reads_.counts().resent.load()));
  }

 private:
  double elapsed() const { return Seconds(Clock::now() - start_).count(); }
  std::size_t finished() const { return bootedFromDisk_ + gaveUp_ + reads_.done(); }

  void arm(std::uint32_t n, double at) { timers_.push({at, n, ++terminals_[n].generation}); }

  void discover(std::uint32_t n) {
    Terminal& terminal = terminals_[n];
    terminal.step = Terminal::Step::discovering;
    terminal.sends = 0;
    sendDiscover(n);
  }

  void sendDiscover(std::uint32_t n) {
    Terminal& terminal = terminals_[n];
    SendTo(fd_, server_, bench_pxe::kServerPort, bench_pxe::Discover(terminal.xid, bench_pxe::MacOf(n)));
    arm(n, elapsed() + kDiscoverWaits[terminal.sends++]);
  }

  void sendBootServerRequest(std::uint32_t n) {
    Terminal& terminal = terminals_[n];
    SendTo(fd_, terminal.bootServer, bench_pxe::kBootServerPort,
           bench_pxe::PxeRequest(bench_pxe::kRequest, terminal.xid, bench_pxe::MacOf(n), ownAddress_, terminal.item));
    arm(n, elapsed() + kBootServerWaits[terminal.sends++]);
  }

  void receive(std::span<const std::uint8_t> datagram) {
    const auto reply = storm::ReadPxeReply(datagram);
    if (!reply || reply->terminal >= terminals_.size()) return;
    const std::uint32_t n = reply->terminal;
    Terminal& terminal = terminals_[n];
    if (reply->xid != terminal.xid) return;
    if (terminal.step == Terminal::Step::discovering && reply->firstItem) {
      if (terminal.offerAt < 0) terminal.offerAt = elapsed();
      terminal.item = *reply->firstItem;
      ++terminal.generation;
      if (terminal.item == kLocalBoot) {
        terminal.step = Terminal::Step::booted;
        terminal.bootedAt = elapsed();
        ++bootedFromDisk_;
        return;
      }
      terminal.step = Terminal::Step::askingBootServer;
      terminal.bootServer = reply->firstItemServer.value_or(reply->serverId != 0 ? reply->serverId : reply->siaddr);
      terminal.sends = 0;
      sendBootServerRequest(n);
    } else if (terminal.step == Terminal::Step::askingBootServer && reply->bootItem == terminal.item &&
               !reply->file.empty()) {
      terminal.step = Terminal::Step::reading;
      ++terminal.generation;
      reads_.read({n, firstAddress_ + n, reply->siaddr != 0 ? reply->siaddr : terminal.bootServer, reply->file});
    }
  }

  void fireTimers() {
    const double now = elapsed();
    while (!timers_.empty() && timers_.top().at <= now) {
      const Timer timer = timers_.top();
      timers_.pop();
      Terminal& terminal = terminals_[timer.terminal];
      if (timer.generation != terminal.generation) continue;
      switch (terminal.step) {
        case Terminal::Step::off:
          discover(timer.terminal);
          break;
        case Terminal::Step::discovering:
          if (terminal.sends < static_cast<int>(std::size(kDiscoverWaits))) {
            ++counts_.discoversResent;
            sendDiscover(timer.terminal);
          } else {
            terminal.step = Terminal::Step::gaveUp;
            ++gaveUp_;
          }
          break;
        case Terminal::Step::askingBootServer:
          if (terminal.sends < static_cast<int>(std::size(kBootServerWaits))) {
            ++counts_.bootServerResent;
            sendBootServerRequest(timer.terminal);
          } else {
            ++counts_.bootsStartedOver;
            discover(timer.terminal);
          }
          break;
        default:
          break;
      }
    }
  }

  int fd_;
  std::uint32_t server_;
  std::uint32_t firstAddress_;
  Clock::time_point start_;
  std::vector<Terminal> terminals_;
  std::uint32_t ownAddress_;
  storm::BootFileReads reads_;
  std::size_t bootedFromDisk_ = 0;
  std::size_t gaveUp_ = 0;
  Counts counts_;
  std::priority_queue<Timer, std::vector<Timer>, std::greater<>> timers_;
};

std::uint32_t Address(const char* text) {
  in_addr address{};
  return inet_pton(AF_INET, text, &address) == 1 ? ntohl(address.s_addr) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: %s SERVER TERMINALS SPREAD LIMIT FIRST_ADDRESS FILE_BYTES\n", argv[0]);
    return 2;
  }
  const std::uint32_t server = Address(argv[1]);
  const auto terminals = static_cast<std::size_t>(std::atol(argv[2]));
  const double spread = std::atof(argv[3]);
  const double limit = std::atof(argv[4]);
  const std::uint32_t firstAddress = Address(argv[5]);
  const auto fileBytes = static_cast<std::uint64_t>(std::atoll(argv[6]));
  if (server == 0 || terminals == 0 || spread <= 0 || limit <= spread || firstAddress == 0) return 2;

  // A socket for each read under way.
  rlimit files{};
  ::getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &files);

  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const int buffer = 16 << 20;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(bench_pxe::kClientPort);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    std::perror("bind port 68");
    return 1;
  }
  Storm storm(fd, server, terminals, spread, firstAddress, fileBytes);
  storm.run(limit);
  storm.report();
  ::close(fd);
  return 0;
}
