#pragma once
// A TFTP client that speaks the wire format packet by packet, for what the
// real clients cannot be made to do (window sizes, a lost acknowledgement).
#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/net/socket/udp.h"
#include "platform/tftp/tftp_packet.h"

namespace tftp_test {

// How long a client waits for the server's next packet: generous, for a
// loaded machine.
inline constexpr tolmira::net::Milliseconds kAnswerWait{20000};

struct Received {
  tolmira::tftp::Bytes packet;
  std::uint16_t port = 0;  // the server's port of this transfer
};

class TftpTestClient {
 public:
  // A client on a loopback address of its own (127.0.0.1 unless given),
  // for a server on 127.0.0.1.
  explicit TftpTestClient(std::uint16_t serverPort, std::uint32_t address = 0x7F000001) : serverPort_(serverPort) {
    socket_.bind(address, 0);
  }

  void Request(const tolmira::tftp::Request& request) const;
  void Send(std::uint16_t port, const tolmira::tftp::Bytes& packet) const;
  // The next packet; nothing when none came within `limit`.
  std::optional<Received> Receive(tolmira::net::Milliseconds limit = kAnswerWait) const;
  // The next packet of the transfer that the server serves from `port`;
  // what comes from elsewhere is passed over, as a client passes over what
  // another transfer's server sends to a port it held before.
  std::optional<Received> ReceiveFrom(std::uint16_t port, tolmira::net::Milliseconds limit = kAnswerWait) const;

 private:
  std::uint16_t serverPort_;
  tolmira::net::UdpSocket socket_;
};

// The loopback address 127.0.0.`last`.
constexpr std::uint32_t Loopback(std::uint32_t last) { return 0x7F000000 | last; }

// Sends `request` from `perAddress` clients on each of the addresses
// 127.0.0.`first` to 127.0.0.`last`, each from a port of its own.
std::vector<TftpTestClient> RequestFrom(std::uint16_t port, std::uint32_t first, std::uint32_t last,
                                        std::size_t perAddress, const tolmira::tftp::Request& request);

// Reads the boot image from 127.0.0.`address` in blocks of `blockSize`
// bytes, acknowledging each block `pace` after it came: what it received,
// or nothing when the transfer did not run to its end.
std::optional<std::string> ReadSteadily(std::uint16_t port, std::uint32_t address, std::size_t blockSize,
                                        std::chrono::steady_clock::duration pace);

// Reads small.txt from 127.0.0.`address`, asking again every 5 s as a boot
// client does (a request may be lost while the server's queue of requests
// is full), a minute at most: whether it was served. Once it is, every
// packet sent to the server before has been handled.
bool ReadSmallFileAskingAgain(std::uint16_t port, std::uint32_t address);

struct LosingRead {
  std::string received;
  std::string fault;  // empty when the transfer ran to its end
};
// Reads the blocks of `blockSize` bytes that come from the server's `port`,
// acknowledging each as it comes but those in `lost`, each lost (left
// unanswered until it comes again) as often as it is named there.
LosingRead ReadLosing(const TftpTestClient& reader, std::uint16_t port, std::size_t blockSize,
                      std::multiset<std::uint16_t> lost);

// The server's answer to a request of `asked` options: the first
// acknowledgement of options that grants each of them, passing over what
// else comes (packets meant for an earlier holder of the client's port);
// nothing when none came.
std::optional<Received> ReceiveOptionsGranted(const TftpTestClient& client, const tolmira::tftp::Options& asked);

// Block `block` of the transfer served from `port`, passing over what its
// server sent again before it (the options, earlier blocks: while a loaded
// client is slow to acknowledge, its server sends them again); nothing when
// something else came, or nothing.
std::optional<tolmira::tftp::Data> ReceiveBlock(const TftpTestClient& client, std::uint16_t port, std::uint16_t block);

// Whether the packet is the first block of data.
bool IsFirstBlock(const std::optional<Received>& packet);

}  // namespace tftp_test
