#pragma once
// The TFTP listener: read requests on its port start one transfer each, on a
// thread of its own and from a port of its own; everything else is answered
// with an error or dropped. A client address has at most a few transfers at a
// time, and every transfer ends within its lifetime. Runs until the stop flag is set. Its log lines
// (refusals, transfers) go to the owner's log callback.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/net/socket/udp.h"
#include "platform/text/format.h"
#include "platform/tftp/read_transfer.h"
#include "platform/tftp/tftp_packet.h"

namespace tolmira::tftp {

inline constexpr std::uint16_t kTftpPort = 69;
// Transfers served at the same time; a request beyond them is refused.
inline constexpr std::size_t kMaxTransfers = 32;
// Transfers served to one client address at the same time, so that one
// client cannot take every transfer: a boot client reads one file after the
// other, and the margin covers a request it sent again before the server
// answered the first.
inline constexpr std::size_t kMaxTransfersPerClient = 4;

// Receives one log line and its level (3 refusals and failed transfers,
// 4 dropped packets, 6 transfers); called from the server's threads.
using TftpLog = std::function<void(int level, std::wstring_view line)>;

class TftpServer {
 public:
  TftpServer(std::filesystem::path root, std::uint16_t port, const std::atomic<bool>& stop, TftpLog log);
  ~TftpServer();
  TftpServer(const TftpServer&) = delete;
  TftpServer& operator=(const TftpServer&) = delete;

  // Binds the port; 0 or errno.
  int bind();
  // Serves until the stop flag is set, then waits for the transfers.
  void serve();

  // Datagrams on the listening port that were not requests.
  std::size_t droppedPackets() const { return dropped_.load(); }

 private:
  void handle(std::span<const std::uint8_t> packet, Peer peer);
  void refuse(Peer peer, std::uint16_t code, std::string_view message) const;
  void start(const Request& request, Peer peer);
  // Why a new transfer to `peer` cannot start now; empty when it can.
  std::string_view busyReason(Peer peer) const;
  void reapFinished();
  template <typename... Args>
  void log(int level, std::wstring_view format, const Args&... args) const {
    log_(level, tolmira::text::format(format, args...));
  }

  struct Running {
    std::uint32_t client = 0;
    std::thread thread;
    bool finished = false;
  };

  std::filesystem::path root_;
  std::uint16_t port_;
  const std::atomic<bool>& stop_;
  TftpLog log_;
  tolmira::net::UdpSocket listener_;
  std::atomic<std::size_t> dropped_{0};
  std::mutex mutex_;
  std::list<Running> transfers_;  // guarded by mutex_
};

}  // namespace tolmira::tftp
