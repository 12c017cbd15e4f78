#include "services/tftp/tests/tftp_test_client.h"

namespace tftp_test {

namespace {

constexpr std::uint32_t kLoopback = Loopback(1);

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

std::vector<TftpTestClient> RequestFrom(std::uint16_t port, std::uint32_t first, std::uint32_t last,
                                        std::size_t perAddress, const tolmira::tftp::Request& request) {
  std::vector<TftpTestClient> clients;
  for (std::uint32_t address = first; address <= last; ++address) {
    for (std::size_t i = 0; i < perAddress; ++i) clients.emplace_back(port, Loopback(address)).Request(request);
  }
  return clients;
}

bool IsFirstBlock(const std::optional<Received>& packet) {
  const auto data = packet ? tolmira::tftp::DecodeData(packet->packet) : std::nullopt;
  return data && data->block == 1;
}

}  // namespace tftp_test
