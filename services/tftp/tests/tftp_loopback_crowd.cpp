/*
 * Plays many TFTP clients through a few UDP sockets, each bound to every local address on a port
 * of its own. A send gives as its source the loopback address of the client it plays. Receive
 * polls all sockets and turns the local address a datagram arrived at, with the socket's index,
 * back into that client. Requests are encoded here and sent to the server on 127.0.0.1.
 */
#include "services/tftp/tests/tftp_loopback_crowd.h"

#include <poll.h>

#include "platform/net/socket/udp_batch.h"

namespace tftp_test {

namespace {

constexpr std::uint32_t kServer = 0x7F000001;
// Room for the answers to a crowd's requests that come before it reads them.
constexpr int kReceiveBuffer = 4 << 20;

}  // namespace

LoopbackCrowd::LoopbackCrowd(std::uint16_t serverPort, std::size_t sockets) : serverPort_(serverPort) {
  sockets_.resize(sockets);
  for (tolmira::net::UdpSocket& socket : sockets_) {
    // Receive needs the local address each datagram came to, to tell apart the clients that share
    // one socket.
    socket.set_report_arrival(true);
    tolmira::net::set_receive_buffer(socket, kReceiveBuffer);
    socket.bind(0, 0);
  }
}

void LoopbackCrowd::Request(const CrowdClient& client, const tolmira::tftp::Request& request) const {
  Send(client, serverPort_, tolmira::tftp::EncodeRequest(request));
}

void LoopbackCrowd::Send(const CrowdClient& client, std::uint16_t port, const tolmira::tftp::Bytes& packet) const {
  sockets_[client.socket].send_to(kServer, port, packet, tolmira::net::Arrival{0, client.address});
}

std::optional<CrowdDatagram> LoopbackCrowd::Receive(tolmira::net::Milliseconds limit) const {
  std::vector<pollfd> waits;
  for (const tolmira::net::UdpSocket& socket : sockets_) waits.push_back({socket.socket().native(), POLLIN, 0});
  // A timeout (0) and a poll error (negative) both give nothing; only the first readable socket is
  // read, and the rest wait for the next call.
  if (::poll(waits.data(), waits.size(), static_cast<int>(limit.count())) <= 0) return std::nullopt;
  for (std::size_t i = 0; i < waits.size(); ++i) {
    if ((waits[i].revents & POLLIN) == 0) continue;
    tolmira::tftp::Bytes buffer(65536 + 4);
    const auto datagram = sockets_[i].receive_from(buffer, tolmira::net::Milliseconds(0), nullptr);
    if (!datagram.result.ok()) continue;
    buffer.resize(datagram.result.bytes);
    return CrowdDatagram{{datagram.arrival.local_address, i}, datagram.source_port, std::move(buffer)};
  }
  return std::nullopt;
}

}  // namespace tftp_test
