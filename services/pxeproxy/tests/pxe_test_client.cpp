#include "services/pxeproxy/tests/pxe_test_client.h"

#include <stdexcept>
#include <utility>

namespace dhcp_test {

namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;
constexpr tolmira::net::Milliseconds kReplyLimit{20000};

}  // namespace

PxeTestClient::PxeTestClient(std::uint16_t port) {
  // Either failure throws, so a client that was constructed always has a bound socket that may
  // broadcast.
  if (socket_.bind(0, port) != 0 || socket_.set_broadcast(true) != 0) {
    throw std::runtime_error("cannot bind the PXE test client to its port");
  }
}

void PxeTestClient::Send(std::uint16_t port, const std::vector<std::uint8_t>& request) const {
  Send(kLoopback, port, request);
}

void PxeTestClient::Send(std::uint32_t server, std::uint16_t port, const std::vector<std::uint8_t>& request) const {
  if (socket_.send_to(server, port, request) != 0) throw std::runtime_error("cannot send a PXE request");
}

std::optional<DhcpPacket> PxeTestClient::Receive() const {
  auto reply = ReceiveReply(kReplyLimit);
  if (!reply) return std::nullopt;
  return std::move(reply->packet);
}

std::optional<PxeTestClient::Reply> PxeTestClient::ReceiveReply(tolmira::net::Milliseconds limit) const {
  std::vector<std::uint8_t> buffer(kDhcpBufferSize);
  const auto datagram = socket_.receive_from(buffer, limit, nullptr);
  // A time-out, a socket error and a datagram that does not decode all give nothing, so callers
  // cannot tell them apart.
  if (!datagram.result.ok()) return std::nullopt;
  buffer.resize(datagram.result.bytes);
  auto packet = DecodeDhcpPacket(buffer);
  if (!packet) return std::nullopt;
  return Reply{std::move(*packet), datagram.source};
}

}  // namespace dhcp_test
