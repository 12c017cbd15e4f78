#pragma once
// The TFTP listener and its transfers, on one thread: read requests on its
// port start one transfer each, from a port of its own; everything else is
// answered with an error or dropped. One event loop serves the listener and
// every transfer: the listener only opens the file and decides, and each
// transfer reads and converts its file as it sends it, a piece at a time
// through buffers that the transfers share. A client address has a fair
// share of the places, a transfer whose client never answered or that fell
// behind gives its place to a new request, and a request that finds no
// place is ignored so that its client asks again (transfer_slots.h); every
// transfer ends within its lifetime. Runs until the stop flag is set. Its
// log lines (refusals, transfers) go to the owner's log callback, each with
// its kind.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <queue>
#include <string_view>
#include <vector>

#include "platform/net/socket/readiness.h"
#include "platform/net/socket/udp.h"
#include "platform/net/socket/udp_batch.h"
#include "platform/text/format.h"
#include "platform/tftp/block_sender.h"
#include "platform/tftp/read_transfer.h"
#include "platform/tftp/tftp_packet.h"
#include "platform/tftp/transfer_slots.h"

namespace tolmira::tftp {

inline constexpr std::uint16_t kTftpPort = 69;

// What a log line tells of. A stranger can make the server write every one
// of them (a forged address starts and ends transfers too), so that its
// owner bounds the lines of each kind.
enum class TftpLogKind {
  malformedPacket,
  writeRefused,
  requestIgnored,     // no place for it now
  requestRefused,     // for its name: missing, not readable, outside the root
  requestFailed,      // the system refused the transfer a socket or memory
  transferStarted,
  transferCompleted,
  transferEnded,      // otherwise: timed out, given up, failed, stopped
};

// Receives one log line, its level (3 refusals and failed transfers, 4
// dropped packets and ignored requests, 6 transfers) and its kind; called
// from the server's thread.
using TftpLog = std::function<void(int level, TftpLogKind kind, std::wstring_view line)>;

class TftpServer {
 public:
  TftpServer(std::filesystem::path root, std::uint16_t port, const std::atomic<bool>& stop, TftpLog log);
  ~TftpServer();
  TftpServer(const TftpServer&) = delete;
  TftpServer& operator=(const TftpServer&) = delete;

  // Binds the port; 0 or errno.
  int bind();
  // Serves until the stop flag is set; the transfers end with it.
  void serve();

  // How many transfers it serves at a time (known once bound).
  std::size_t places() const { return places_; }
  // Datagrams on the listening port that were not requests.
  std::size_t droppedPackets() const { return dropped_.load(); }

 private:
  struct Running {
    ReadTransfer transfer;
    std::wstring name;
    std::uint64_t key;
    bool watchesRoom = false;  // watched for room in its send buffer
  };
  // When a transfer's deadline is to be looked at (at or before it).
  struct Timer {
    SlotClock::time_point at;
    std::uint64_t key;
    bool operator>(const Timer& other) const { return at > other.at; }
  };

  void receiveRequests(SlotClock::time_point now);
  void handle(std::span<const std::uint8_t> packet, Peer peer, SlotClock::time_point now);
  void refuse(Peer peer, std::uint16_t code, std::string_view message) const;
  void prepare(const Request& request, Peer peer, SlotClock::time_point now);
  void launch(ReadTransfer transfer, std::wstring name, SlotClock::time_point now);
  // The running transfer of `key`, or null when it has ended.
  Running* find(std::uint64_t key);
  void serveTransfer(const tolmira::net::Readiness::Event& event, SlotClock::time_point now);
  // After a call on the transfer: ends it with `ended`, or watches it again.
  void follow(Running& running, ReadTransfer::Ended ended);
  void end(Running& running, TransferOutcome outcome);
  void expireTimers(SlotClock::time_point now);
  // Gives the memory that ended transfers left free back to the system
  // (the allocator keeps it otherwise), once most of the transfers that ran
  // at once since it last did have ended.
  void giveBackMemory();
  tolmira::net::Milliseconds nextWait(SlotClock::time_point now) const;
  template <typename... Args>
  void log(int level, TftpLogKind kind, std::wstring_view format, const Args&... args) const {
    log_(level, kind, tolmira::text::format(format, args...));
  }
  // Refuses a request that the system left without a socket or memory:
  // logged, and answered with an error.
  void refuseFailed(Peer peer, const std::wstring& name, std::wstring_view why, std::string_view message);

  std::filesystem::path root_;
  std::uint16_t port_;
  const std::atomic<bool>& stop_;
  TftpLog log_;
  tolmira::net::UdpSocket listener_;
  tolmira::net::Readiness readiness_;
  std::size_t places_ = kMaxTransfers;
  std::atomic<std::size_t> dropped_{0};
  // The server's thread only. A transfer's key is its index in `running_`
  // and a generation, so that a key of an ended transfer finds nothing.
  BlockSender sender_;
  std::vector<std::unique_ptr<Running>> running_;
  std::vector<std::size_t> freeIndexes_;
  TransferSlots slots_;
  std::size_t mostRunning_ = 0;  // since memory was last given back
  std::uint32_t generation_ = 0;
  std::priority_queue<Timer, std::vector<Timer>, std::greater<>> timers_;
  // Where the datagrams received are put, a slot each: requests on the
  // listener's port, the clients' packets on a transfer's.
  std::vector<std::uint8_t> buffers_;
  std::vector<tolmira::net::DatagramSlot> requestSlots_;
  std::vector<tolmira::net::DatagramSlot> packetSlots_;
};

}  // namespace tolmira::tftp
