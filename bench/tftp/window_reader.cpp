// tolmira-tftp-window-read: a windowed TFTP reader (RFC 7440) that takes its
// datagrams as the UDP stream ceiling's receiver takes them (up to 64 a
// call, a 4 MiB receive buffer), so that the windowed figure set against
// that ceiling is the server's. atftp spends a whole core on its calls for
// each block (a select, a recvmsg, a write every few blocks), so its figure
// is its own limit whichever server it reads from.
//
// It reads FILE from SERVER asking for BLKSIZE and WINDOW, acknowledges each
// window and the last block (and, once, the last block in order when a
// block comes out of order), sends its last packet again after each second
// of silence (five times at most), compares what came with EXPECTED (the
// same file, read from disk before the request) and prints the MiB/s from
// its request to the last block: 0, and exit status 1, when the file did
// not come whole.
//
//   tolmira-tftp-window-read SERVER FILE BLKSIZE WINDOW EXPECTED
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "bench/lib/tftp_client_packets.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBatch = 64;
constexpr std::size_t kDatagramBuffer = 65536;
constexpr int kReceiveBuffer = 4 << 20;
constexpr int kMostSilences = 5;

class WindowRead {
 public:
  WindowRead(int socket, sockaddr_in server, std::string file, std::size_t blockSize, std::size_t window,
             std::size_t expectedBytes)
      : socket_(socket),
        server_(server),
        request_(bench_tftp::ReadRequest(
            file, {{"blksize", std::to_string(blockSize)}, {"windowsize", std::to_string(window)}})),
        got_(expectedBytes + blockSize),  // zeroed, so touched before the clock starts
        buffers_(kBatch * kDatagramBuffer),
        parts_(kBatch),
        messages_(kBatch),
        sources_(kBatch) {
    for (int i = 0; i < kBatch; ++i) {
      parts_[i] = {&buffers_[i * kDatagramBuffer], kDatagramBuffer};
      messages_[i].msg_hdr.msg_iov = &parts_[i];
      messages_[i].msg_hdr.msg_iovlen = 1;
    }
  }

  // Whether the file came whole (or as far as it came: `received()`).
  bool run() {
    sendLast(request_.data(), request_.size(), server_);
    int silences = 0;
    while (!done_) {
      for (int i = 0; i < kBatch; ++i) {
        messages_[i].msg_hdr.msg_name = &sources_[i];
        messages_[i].msg_hdr.msg_namelen = sizeof sources_[i];
      }
      const int count = ::recvmmsg(socket_, messages_.data(), kBatch, MSG_WAITFORONE, nullptr);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) {
        if (++silences > kMostSilences) return false;
        resend();
        continue;
      }
      silences = 0;
      for (int i = 0; i < count && !done_; ++i) {
        if (!take(&buffers_[i * kDatagramBuffer], messages_[i].msg_len, sources_[i])) return false;
      }
    }
    return true;
  }

  std::span<const std::uint8_t> received() const { return std::span(got_).first(bytes_); }

 private:
  bool take(const std::uint8_t* packet, std::size_t size, const sockaddr_in& source) {
    if (size < 4) return true;
    if (peerKnown_ && (source.sin_port != peer_.sin_port || source.sin_addr.s_addr != peer_.sin_addr.s_addr)) {
      return true;
    }
    const std::uint16_t opcode = bench_tftp::OpcodeOf(packet);
    if (opcode == bench_tftp::error) {
      std::fprintf(stderr, "the server refused the read: %.*s\n", static_cast<int>(size - 4), packet + 4);
      return false;
    }
    if (opcode == bench_tftp::oack && !peerKnown_) {
      meet(source);
      const auto blockSize = bench_tftp::OptionValue(packet + 2, size - 2, "blksize");
      const auto window = bench_tftp::OptionValue(packet + 2, size - 2, "windowsize");
      blockSize_ = blockSize ? std::stoul(*blockSize) : 512;
      window_ = window ? std::stoul(*window) : 1;
      acknowledge(0);
      return true;
    }
    if (opcode != bench_tftp::data) return true;
    if (!peerKnown_) meet(source);  // the options were not answered: 512-byte blocks, one a window
    if (bench_tftp::BlockOf(packet) != static_cast<std::uint16_t>(blocks_ + 1)) {
      // Out of order: the last block in order, once, starts the next window.
      if (gapAcknowledged_ != blocks_) {
        gapAcknowledged_ = blocks_;
        acknowledge(blocks_);
      }
      return true;
    }
    const std::size_t payload = size - 4;
    if (bytes_ + payload > got_.size()) {
      std::fprintf(stderr, "the file came longer than expected\n");
      return false;
    }
    std::memcpy(&got_[bytes_], packet + 4, payload);
    bytes_ += payload;
    ++blocks_;
    done_ = payload < blockSize_;
    if (done_ || blocks_ == acknowledged_ + window_) acknowledge(blocks_);
    return true;
  }

  void meet(const sockaddr_in& source) {
    peer_ = source;
    peerKnown_ = true;
  }

  void acknowledge(std::uint64_t block) {
    acknowledged_ = block;
    ack_ = bench_tftp::Ack(static_cast<std::uint16_t>(block));
    sendLast(ack_.data(), ack_.size(), peer_);
  }

  void sendLast(const std::uint8_t* bytes, std::size_t size, const sockaddr_in& to) {
    last_ = bytes;
    lastSize_ = size;
    lastTo_ = to;
    ::sendto(socket_, bytes, size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }

  void resend() {
    ::sendto(socket_, last_, lastSize_, 0, reinterpret_cast<const sockaddr*>(&lastTo_), sizeof lastTo_);
  }

  int socket_;
  sockaddr_in server_;
  std::vector<std::uint8_t> request_;
  std::vector<std::uint8_t> got_;
  std::vector<std::uint8_t> buffers_;
  std::vector<iovec> parts_;
  std::vector<mmsghdr> messages_;
  std::vector<sockaddr_in> sources_;
  sockaddr_in peer_{};
  bool peerKnown_ = false;
  std::size_t blockSize_ = 512;
  std::uint64_t window_ = 1;
  std::uint64_t blocks_ = 0;
  std::uint64_t acknowledged_ = 0;
  std::uint64_t gapAcknowledged_ = ~std::uint64_t{0};
  std::size_t bytes_ = 0;
  bool done_ = false;
  std::array<std::uint8_t, 4> ack_{};
  const std::uint8_t* last_ = nullptr;
  std::size_t lastSize_ = 0;
  sockaddr_in lastTo_{};
};

int OpenSocket() {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return fd;
  const int size = kReceiveBuffer;
  if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0) {
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  }
  const timeval silence{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &silence, sizeof silence);
  return fd;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s SERVER FILE BLKSIZE WINDOW EXPECTED\n", argv[0]);
    return 2;
  }
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(bench_tftp::kServerPort);
  const std::size_t blockSize = std::strtoul(argv[3], nullptr, 10);
  const std::size_t window = std::strtoul(argv[4], nullptr, 10);
  std::ifstream expectedFile(argv[5], std::ios::binary);
  const std::vector<std::uint8_t> expected{std::istreambuf_iterator<char>(expectedFile),
                                           std::istreambuf_iterator<char>()};
  const int fd = OpenSocket();
  if (::inet_pton(AF_INET, argv[1], &server.sin_addr) != 1 || blockSize < 8 || window < 1 || !expectedFile.is_open() ||
      fd < 0) {
    std::fprintf(stderr, "%s: bad server, block size, window or expected file, or no socket\n", argv[0]);
    return 2;
  }
  WindowRead read(fd, server, argv[2], blockSize, window, expected.size());
  const auto start = Clock::now();
  const bool came = read.run();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const bool whole = came && std::ranges::equal(read.received(), expected);
  ::close(fd);
  std::printf("%.1f\n", whole ? static_cast<double>(expected.size()) / seconds / (1 << 20) : 0.0);
  return whole ? 0 : 1;
}
