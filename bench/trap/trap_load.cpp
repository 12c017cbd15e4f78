// tolmira-trap-load: a trap load for trap receivers. It sends SNMP v1
// enterprise traps (6/7, the trap's number as the INTEGER of its first
// binding) from SENDERS consecutive addresses beginning at FIRST_SENDER,
// one after another in turn, each sender naming itself as the agent; at
// RATE traps a second, or all at once when RATE is 0. The receiver writes
// one line per trap it stored to STORED_FILE; the load waits until it holds
// COUNT lines or stops growing for three seconds.
//
//   tolmira-trap-load SERVER PORT RATE COUNT FIRST_SENDER SENDERS STORED_FILE
//
// prints "stored/s lost lag" on one line: the traps stored per second from
// the first sent to the last stored, the number never stored, and the
// seconds from the last sent to the last stored.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/trap/trap_encoder.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kQuiet = std::chrono::seconds(3);

// A UDP socket bound to the sender's address.
int SenderSocket(in_addr_t address) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = address;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    std::perror("tolmira-trap-load: bind");
    std::exit(1);
  }
  return fd;
}

// Counts the lines of a file as it grows.
class LineCounter {
 public:
  explicit LineCounter(const char* path) : path_(path) {}
  std::uint64_t Count() {
    std::ifstream file(path_, std::ios::binary);
    file.seekg(static_cast<std::streamoff>(offset_));
    char buffer[65536];
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
      for (std::streamsize i = 0; i < file.gcount(); ++i) lines_ += buffer[i] == '\n' ? 1 : 0;
      offset_ += static_cast<std::uint64_t>(file.gcount());
    }
    return lines_;
  }

 private:
  const char* path_;
  std::uint64_t offset_ = 0;
  std::uint64_t lines_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr, "usage: %s SERVER PORT RATE COUNT FIRST_SENDER SENDERS STORED_FILE\n", argv[0]);
    return 2;
  }
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(static_cast<std::uint16_t>(std::atoi(argv[2])));
  inet_pton(AF_INET, argv[1], &server.sin_addr);
  const double rate = std::atof(argv[3]);
  const std::uint64_t count = std::strtoull(argv[4], nullptr, 10);
  in_addr first{};
  inet_pton(AF_INET, argv[5], &first);
  const int senders = std::atoi(argv[6]);
  LineCounter stored(argv[7]);
  const std::uint64_t before = stored.Count();

  std::vector<int> sockets;
  std::vector<in_addr_t> addresses;
  for (int i = 0; i < senders; ++i) {
    addresses.push_back(htonl(ntohl(first.s_addr) + static_cast<std::uint32_t>(i)));
    sockets.push_back(SenderSocket(addresses.back()));
  }

  TrapEncoder encoder;
  const Clock::time_point start = Clock::now();
  for (std::uint64_t n = 0; n < count; ++n) {
    if (rate > 0) {
      const auto due = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(n / rate));
      if (due > Clock::now()) std::this_thread::sleep_until(due);
    }
    const std::size_t sender = n % sockets.size();
    const std::string_view message = encoder.Encode(addresses[sender], static_cast<std::int32_t>(n));
    sendto(sockets[sender], message.data(), message.size(), 0, reinterpret_cast<sockaddr*>(&server), sizeof server);
  }
  const Clock::time_point sent = Clock::now();

  std::uint64_t got = 0;
  Clock::time_point last = start;
  Clock::time_point grew = sent;
  while (got < count && Clock::now() - grew < kQuiet) {
    const std::uint64_t now = stored.Count() - before;
    if (now != got) {
      got = now;
      last = grew = Clock::now();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  for (const int fd : sockets) close(fd);
  const double seconds = std::chrono::duration<double>(last - start).count();
  const double lag = got > 0 ? std::chrono::duration<double>(last - sent).count() : 0.0;
  std::printf("%.1f %llu %.2f\n", seconds > 0 ? got / seconds : 0.0, static_cast<unsigned long long>(count - got),
              lag > 0 ? lag : 0.0);
  return 0;
}
