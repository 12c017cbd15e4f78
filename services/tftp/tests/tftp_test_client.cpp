#include "services/tftp/tests/tftp_test_client.h"

namespace tftp_test {

namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;

}  // namespace

void TftpTestClient::Request(const tolmira::tftp::Request& request) const {
  Send(serverPort_, tolmira::tftp::EncodeRequest(request));
}

void TftpTestClient::Send(std::uint16_t port, const tolmira::tftp::Bytes& packet) const {
  socket_.send_to(kLoopback, port, packet);
}

std::optional<Received> TftpTestClient::Receive(tolmira::net::Milliseconds limit) const {
  tolmira::tftp::Bytes buffer(65536 + 4);
  const auto datagram = socket_.receive_from(buffer, limit, nullptr);
  if (!datagram.result.ok()) return std::nullopt;
  buffer.resize(datagram.result.bytes);
  return Received{buffer, datagram.source_port};
}

}  // namespace tftp_test
