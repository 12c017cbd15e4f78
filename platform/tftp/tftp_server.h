#pragma once
// The TFTP listener: read requests on its port start one transfer each, on a
// thread of its own and from a port of its own; everything else is answered
// with an error or dropped. The listener only opens the file and decides; the
// transfer's thread reads and converts the file as it sends it. A client
// address has at most a few transfers at a time, and a transfer keeps its
// place only while it moves (transfer_slots.h); a request that must wait for
// a place waits on the listener's list for a while, and every transfer ends
// within its lifetime. Runs until the stop flag is set. Its log lines
// (refusals, transfers) go to the owner's log callback.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/net/socket/udp.h"
#include "platform/text/format.h"
#include "platform/tftp/read_transfer.h"
#include "platform/tftp/tftp_packet.h"
#include "platform/tftp/transfer_slots.h"

namespace tolmira::tftp {

inline constexpr std::uint16_t kTftpPort = 69;
// Requests waiting for a place, in all and per client address; one beyond
// them is refused.
inline constexpr std::size_t kMaxWaiting = kMaxTransfers;
inline constexpr std::size_t kMaxWaitingPerClient = kMaxTransfersPerClient;
// How long a request waits for a place before it is refused as busy: long
// enough for every place held to fall silent once (a place falls silent at
// most kDefaultTimeout after its client last answered), and about when a
// client that got no answer sends its request again for the second time.
inline constexpr std::chrono::seconds kMaxPlaceWait = 2 * kDefaultTimeout;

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
  // A transfer ready to start: its file open, its options answered.
  struct Prepared {
    Peer peer;
    std::wstring name;
    TransferContent content;
    TransferSettings settings;
  };
  struct Waiting {
    Prepared transfer;
    SlotClock::time_point retryAt;
    SlotClock::time_point deadline;  // refused as busy when it must still wait then
  };
  struct Running {
    Running(const std::atomic<bool>& stop, Peer peer, SlotClock::time_point start, SlotClock::duration silence)
        : peer(peer), control(stop, start, silence) {}
    Peer peer;
    TransferControl control;
    std::thread thread;
  };

  void handle(std::span<const std::uint8_t> packet, Peer peer);
  void refuse(Peer peer, std::uint16_t code, std::string_view message) const;
  void refuseBusy(const Prepared& transfer, bool byClient) const;
  void prepare(const Request& request, Peer peer);
  // Starts the transfer when it has a place; else the placement that makes
  // it wait.
  std::optional<Placement> place(Prepared& transfer);
  void launch(Prepared transfer, std::list<Running>::iterator reclaim);
  // Decides again for the requests whose time has come, or for all of them
  // when a place has come free.
  void retryWaiting(bool placeFreed);
  // Whether a transfer that held a place ended.
  bool reapFinished();
  tolmira::net::Milliseconds nextWait() const;
  template <typename... Args>
  void log(int level, std::wstring_view format, const Args&... args) const {
    log_(level, tolmira::text::format(format, args...));
  }

  std::filesystem::path root_;
  std::uint16_t port_;
  const std::atomic<bool>& stop_;
  TftpLog log_;
  tolmira::net::UdpSocket listener_;
  std::atomic<std::size_t> dropped_{0};
  // Touched by the listener's thread only; a transfer's thread tells its end
  // through its control.
  std::list<Running> transfers_;  // neither finished nor reclaimed
  std::list<Running> ending_;     // reclaimed, not finished yet
  std::list<Waiting> waiting_;
};

}  // namespace tolmira::tftp
