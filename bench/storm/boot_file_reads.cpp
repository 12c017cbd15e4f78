/*
 * Spreads terminals' boot-file reads over worker threads, each terminal always on the worker its
 * number modulo the worker count picks. Each Worker runs one epoll loop over an eventfd, which
 * wakes it for new orders, and one non-blocking UDP socket per read in progress, plus a heap of
 * timers that drive resends and give-ups. Orders are queued under a mutex by any thread and
 * started only on the worker's own thread, so a worker's reads and timers are touched by that
 * thread alone. Outcomes go into the owner's atomic counters and doneAt_.
 */
#include "bench/storm/boot_file_reads.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <queue>
#include <thread>
#include <unordered_map>

#include "bench/lib/tftp_client_packets.h"

namespace storm {

namespace {

constexpr std::size_t kBlockSize = 1432;
// Waits after the first, second and third request send, indexed by the sends so far: resends at 1
// s and 3 s, and the read fails at 7 s, 4 s after the third send.
constexpr std::chrono::milliseconds kRequestWaits[] = {std::chrono::milliseconds(1000), std::chrono::milliseconds(2000),
                                                       std::chrono::milliseconds(4000)};
constexpr std::chrono::milliseconds kAckWait{1000};
// sendAck sets sends to 1 and each timer resend adds one while below this, so five sends in all;
// the read fails a second after the fifth.
constexpr int kAckSends = 5;
// Longest epoll wait, so a stop is seen within 50 ms even with no timers.
constexpr std::chrono::milliseconds kStopStep{50};

// The blksize an option acknowledgement names; 512 when it names none.
std::size_t AcceptedBlockSize(const std::uint8_t* options, std::size_t size) {
  const auto value = bench_tftp::OptionValue(options, size, "blksize");
  return value ? std::stoul(*value) : 512;
}

// Owns one descriptor and closes it when destroyed; a move-assignment swaps, so the target's old
// descriptor is closed along with the source.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

// One thread with its reads, each on a socket of its own, and their timers.
class BootFileReads::Worker {
 public:
  // The thread starts last, once every member it uses exists.
  Worker(BootFileReads& reads, std::uint64_t fileBytes, Clock::time_point start)
      : reads_(reads), fileBytes_(fileBytes), start_(start), poll_(::epoll_create1(0)), wake_(::eventfd(0, EFD_NONBLOCK)) {
    epoll_event event{EPOLLIN, {}};
    event.data.u64 = kWake;
    ::epoll_ctl(poll_.get(), EPOLL_CTL_ADD, wake_.get(), &event);
    thread_ = std::thread([this] { run(); });
  }
  // run notices stop_ within kStopStep, so the join waits at most about that long plus the current
  // batch.
  ~Worker() {
    stop_ = true;
    thread_.join();
  }

  // eventfd adds up the writes, so several orders before one wake take a single read.
  void add(ReadOrder order) {
    {
      std::lock_guard lock(mutex_);
      orders_.push_back(std::move(order));
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wake_.get(), &one, sizeof one);
  }

 private:
  // Epoll tag of the eventfd; terminal numbers are 32-bit, so none can equal it.
  static constexpr std::uint64_t kWake = ~std::uint64_t{0};

  struct Read {
    ReadOrder order;
    Descriptor socket;
    std::uint16_t serverPort = 0;  // the transfer's, once it answered
    std::size_t blockSize = kBlockSize;
    std::uint16_t expected = 1;
    std::uint64_t bytes = 0;
    std::array<std::uint8_t, 4> lastAck{};
    int sends = 0;         // of the request, or of the last acknowledgement
    int requestSends = 0;  // of the request
    // Each arm increments it; a popped timer acts only if its generation still matches, which
    // leaves every earlier timer stale without removing it from the heap.
    std::uint64_t generation = 0;  // of its timer
  };
  struct Timer {
    Clock::time_point at;
    std::uint32_t terminal;
    std::uint64_t generation;
    // Used with std::greater<>, this makes the heap's top the earliest timer.
    bool operator>(const Timer& other) const { return at > other.at; }
  };

  void run() {
    std::array<epoll_event, 256> events{};
    std::array<std::uint8_t, 65536> packet{};
    while (!stop_) {
      auto wait = kStopStep;
      if (!timers_.empty()) {
        // Sleeps until the earliest timer is due, but never past kStopStep and never a negative
        // time.
        wait = std::clamp(std::chrono::ceil<std::chrono::milliseconds>(timers_.top().at - Clock::now()),
                          std::chrono::milliseconds(0), kStopStep);
      }
      const int ready = ::epoll_wait(poll_.get(), events.data(), static_cast<int>(events.size()),
                                     static_cast<int>(wait.count()));
      for (int i = 0; i < ready; ++i) {
        if (events[i].data.u64 == kWake) {
          takeOrders();
          continue;
        }
        const auto terminal = static_cast<std::uint32_t>(events[i].data.u64);
        const auto found = readsByTerminal_.find(terminal);
        // A read that already ended has been erased and its socket closed; late events for it are
        // dropped.
        if (found == readsByTerminal_.end()) continue;
        receive(found->second, packet);
      }
      fireTimers();
    }
  }

  void takeOrders() {
    std::uint64_t count = 0;
    [[maybe_unused]] const auto got = ::read(wake_.get(), &count, sizeof count);
    std::vector<ReadOrder> orders;
    {
      std::lock_guard lock(mutex_);
      // Starting reads happens outside the lock, so add never waits on socket calls.
      orders.swap(orders_);
    }
    for (ReadOrder& order : orders) start(std::move(order));
  }

  void start(ReadOrder order) {
    const std::uint32_t terminal = order.terminal;
    Read& read = readsByTerminal_[terminal];
    // The generation continues from any earlier entry for this terminal (0 for a new one), so that
    // read's leftover timers cannot match.
    read = Read{std::move(order), Descriptor(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0)), 0, kBlockSize, 1, 0,
                {}, 0, 0, read.generation + 1};
    sockaddr_in local{};
    local.sin_family = AF_INET;
    // Port 0 lets the kernel pick a port of its own for this read.
    local.sin_addr.s_addr = htonl(read.order.address);
    ::bind(read.socket.get(), reinterpret_cast<sockaddr*>(&local), sizeof local);
    epoll_event event{EPOLLIN, {}};
    event.data.u64 = terminal;
    ::epoll_ctl(poll_.get(), EPOLL_CTL_ADD, read.socket.get(), &event);
    sendRequest(read);
  }

  void sendTo(const Read& read, std::uint16_t port, const std::uint8_t* bytes, std::size_t size) const {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(read.order.server);
    ::sendto(read.socket.get(), bytes, size, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }

  void sendRequest(Read& read) {
    const auto request =
        bench_tftp::ReadRequest(read.order.file, {{"blksize", std::to_string(kBlockSize)}, {"tsize", "0"}});
    sendTo(read, bench_tftp::kServerPort, request.data(), request.size());
    ++read.requestSends;
    arm(read, kRequestWaits[read.sends++]);
  }

  // An acknowledgement restarts the send count, since it has its own resend limit.
  void sendAck(Read& read, std::uint16_t block) {
    read.lastAck = bench_tftp::Ack(block);
    read.sends = 1;
    sendTo(read, read.serverPort, read.lastAck.data(), read.lastAck.size());
    arm(read, kAckWait);
  }

  void arm(Read& read, std::chrono::milliseconds after) {
    timers_.push({Clock::now() + after, read.order.terminal, ++read.generation});
  }

  // Drains the socket until recvfrom yields fewer than 4 bytes, which includes the -1 of a socket
  // with nothing left.
  void receive(Read& read, std::array<std::uint8_t, 65536>& packet) {
    for (;;) {
      sockaddr_in from{};
      socklen_t fromSize = sizeof from;
      const ssize_t size = ::recvfrom(read.socket.get(), packet.data(), packet.size(), 0,
                                      reinterpret_cast<sockaddr*>(&from), &fromSize);
      if (size < 4) return;
      const std::uint16_t port = ntohs(from.sin_port);
      // Once the transfer's port is known, packets from any other port are ignored.
      if (read.serverPort != 0 && port != read.serverPort) continue;
      const std::uint16_t opcode = bench_tftp::OpcodeOf(packet.data());
      const std::uint16_t block = bench_tftp::BlockOf(packet.data());
      if (opcode == bench_tftp::error) {
        ++reads_.counts_.refused;
        return fail(read);
      }
      if (opcode == bench_tftp::oack && read.serverPort == 0) {
        read.serverPort = port;
        read.blockSize = AcceptedBlockSize(packet.data() + 2, static_cast<std::size_t>(size) - 2);
        sendAck(read, 0);
        continue;
      }
      if (opcode != bench_tftp::data) continue;
      if (read.serverPort == 0) {
        read.serverPort = port;
        read.blockSize = 512;  // the options were not answered
      }
      if (block != read.expected) {
        // The block before the expected one came again, so its acknowledgement is resent, without
        // a new timer.
        if (static_cast<std::uint16_t>(block + 1) == read.expected) sendTo(read, read.serverPort, read.lastAck.data(), 4);
        continue;
      }
      const auto payload = static_cast<std::size_t>(size) - 4;
      read.bytes += payload;
      sendAck(read, block);
      ++read.expected;
      // A short block ends the read; with 1,432-byte blocks a 2,864-byte file ends on a third,
      // empty block.
      if (payload < read.blockSize) return finish(read);
    }
  }

  void finish(Read& read) {
    // A transfer that ended on a size other than the file's is counted as stalled.
    if (read.bytes != fileBytes_) {
      ++reads_.counts_.stalled;
      return fail(read);
    }
    const double at = std::chrono::duration<double>(Clock::now() - start_).count();
    reads_.doneAt_[read.order.terminal] = at;
    // Counts files read whole on a request that was sent only once.
    if (read.requestSends == 1) ++reads_.counts_.firstRequest;
    end(read);
  }

  // The terminal's boot failed: its firmware reads no more.
  void fail(Read& read) {
    ++reads_.failed_;
    end(read);
  }

  // Erasing destroys the Read and closes its socket, so `read` must not be used after this.
  void end(Read& read) {
    ++reads_.done_;
    readsByTerminal_.erase(read.order.terminal);
  }

  void fireTimers() {
    const auto now = Clock::now();
    while (!timers_.empty() && timers_.top().at <= now) {
      const Timer timer = timers_.top();
      timers_.pop();
      const auto found = readsByTerminal_.find(timer.terminal);
      if (found == readsByTerminal_.end() || found->second.generation != timer.generation) continue;
      Read& read = found->second;
      // Unanswered request with waits left: resend it. Answered transfer with acknowledgement
      // sends left: resend the last one. Otherwise the read fails, counted by whether it was ever
      // answered.
      if (read.serverPort == 0 && read.sends < static_cast<int>(std::size(kRequestWaits))) {
        ++reads_.counts_.resent;
        sendRequest(read);
      } else if (read.serverPort != 0 && read.sends < kAckSends) {
        ++reads_.counts_.resent;
        ++read.sends;
        sendTo(read, read.serverPort, read.lastAck.data(), read.lastAck.size());
        arm(read, kAckWait);
      } else {
        ++(read.serverPort == 0 ? reads_.counts_.unanswered : reads_.counts_.stalled);
        fail(read);
      }
    }
  }

  BootFileReads& reads_;
  std::uint64_t fileBytes_;
  Clock::time_point start_;
  Descriptor poll_;
  Descriptor wake_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<ReadOrder> orders_;
  std::unordered_map<std::uint32_t, Read> readsByTerminal_;
  std::priority_queue<Timer, std::vector<Timer>, std::greater<>> timers_;
  std::thread thread_;
};

BootFileReads::BootFileReads(std::size_t workers, std::size_t terminals, std::uint64_t fileBytes,
                             Clock::time_point start)
    : doneAt_(terminals) {
  // -1 marks a terminal whose file is not read whole yet.
  for (auto& at : doneAt_) at = -1;
  for (std::size_t i = 0; i < workers; ++i) workers_.push_back(std::make_unique<Worker>(*this, fileBytes, start));
}

// workers_ is declared last, so it is destroyed first, joining every thread before the counters
// they write go away.
BootFileReads::~BootFileReads() = default;

void BootFileReads::read(ReadOrder order) {
  // The same terminal always lands on the same worker, which keeps its Read and timers on one
  // thread; at least one worker is needed for the modulo.
  Worker& worker = *workers_[order.terminal % workers_.size()];
  worker.add(std::move(order));
}

}  // namespace storm
