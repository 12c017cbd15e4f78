/*
 * Drives a TFTP server over loopback UDP one packet at a time, for tests. Each TftpTestClient owns
 * a socket bound to a loopback address with a port the system chooses. It sends requests to the
 * server's listening port and reads answers from whatever transfer port replies. The free helpers
 * build on Receive and ReceiveFrom: they request a file, wait for the granted options or the first
 * block, then acknowledge blocks in order. They return nothing, or a fault text, when a packet is
 * missing or out of sequence. Request, option acknowledgement and ACKs must go out in protocol
 * order, because every read checks the block number it expects.
 */
#include "services/tftp/tests/tftp_test_client.h"

#include <algorithm>
#include <thread>

namespace tftp_test {

namespace {

constexpr std::uint32_t kLoopback = Loopback(1);

// The first packet `client` receives within `limit` that is `wanted`.
template <typename Wanted>
std::optional<Received> ReceiveFirst(const TftpTestClient& client, Wanted wanted, tolmira::net::Milliseconds limit) {
  // The deadline is fixed once, so packets that are passed over do not extend the wait: the whole
  // search stays within `limit`.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Rounding up keeps a sub-millisecond remainder from turning into a zero wait before the
    // deadline.
    const auto left = std::chrono::ceil<tolmira::net::Milliseconds>(deadline - std::chrono::steady_clock::now());
    // Past the deadline the wait is clamped to zero, so only packets already queued can still be
    // taken.
    auto received = client.Receive(std::max(left, tolmira::net::Milliseconds(0)));
    // The loop ends on the first wanted packet or on the first empty receive (timeout or failure),
    // which yields nothing.
    if (!received || wanted(*received)) return received;
  }
}

}  // namespace

void TftpTestClient::Request(const tolmira::tftp::Request& request) const {
  Send(serverPort_, tolmira::tftp::EncodeRequest(request));
}

void TftpTestClient::Send(std::uint16_t port, const tolmira::tftp::Bytes& packet) const {
  socket_.send_to(kLoopback, port, packet);
}

std::optional<Received> TftpTestClient::Receive(tolmira::net::Milliseconds limit) const {
  // The buffer holds a 4-byte header plus 65536 bytes, more than any IPv4 UDP datagram carries, so
  // no answer is cut.
  tolmira::tftp::Bytes buffer(65536 + 4);
  // With no stop object, only `limit` ends the wait.
  const auto datagram = socket_.receive_from(buffer, limit, nullptr);
  if (!datagram.result.ok()) return std::nullopt;
  // Shrinking to the received length lets the decoders see exactly the datagram and no leftover
  // zero bytes.
  buffer.resize(datagram.result.bytes);
  return Received{buffer, datagram.source_port};
}

std::optional<Received> TftpTestClient::ReceiveFrom(std::uint16_t port, tolmira::net::Milliseconds limit) const {
  return ReceiveFirst(
      *this, [port](const Received& received) { return received.port == port; }, limit);
}

std::vector<TftpTestClient> RequestFrom(std::uint16_t port, std::uint32_t first, std::uint32_t last,
                                        std::size_t perAddress, const tolmira::tftp::Request& request) {
  std::vector<TftpTestClient> clients;
  for (std::uint32_t address = first; address <= last; ++address) {
    for (std::size_t i = 0; i < perAddress; ++i) clients.emplace_back(port, Loopback(address)).Request(request);
  }
  return clients;
}

std::optional<std::string> ReadSteadily(std::uint16_t port, std::uint32_t address, std::size_t blockSize,
                                        std::chrono::steady_clock::duration pace) {
  const TftpTestClient reader(port, Loopback(address));
  const tolmira::tftp::Options asked = {{"blksize", std::to_string(blockSize)}};
  reader.Request({tolmira::tftp::Opcode::rrq, "boot/image.1", "octet", asked});
  // Only an option acknowledgement that grants exactly the asked blksize counts; anything else
  // ends the read with nothing.
  const auto oack = ReceiveOptionsGranted(reader, asked);
  if (!oack) return std::nullopt;
  // ACK 0 acknowledges the options, after which the server sends data starting at block 1.
  reader.Send(oack->port, tolmira::tftp::EncodeAck(0));
  std::string received;
  for (std::uint16_t block = 1;; ++block) {
    const auto packet = reader.ReceiveFrom(oack->port);
    const auto data = packet ? tolmira::tftp::DecodeData(packet->packet) : std::nullopt;
    // A missing packet, a non-data packet or a resent earlier block all end the read with nothing.
    if (!data || data->block != block) return std::nullopt;
    received.append(data->payload.begin(), data->payload.end());
    // The sleep before each ACK makes this a slow client, whose pace the server must tolerate.
    std::this_thread::sleep_for(pace);
    reader.Send(oack->port, tolmira::tftp::EncodeAck(block));
    // A short block ends the transfer. With blockSize 512 and a 1300-byte file, blocks of 512, 512
    // and 276 bytes arrive, and the read returns after acknowledging block 3.
    if (data->payload.size() < blockSize) return received;
  }
}

bool ReadSmallFileAskingAgain(std::uint16_t port, std::uint32_t address) {
  const TftpTestClient client(port, Loopback(address));
  // 12 tries of up to 5 s each bound the whole attempt to about a minute.
  for (int tries = 0; tries < 12; ++tries) {
    client.Request({tolmira::tftp::Opcode::rrq, "small.txt", "octet", {}});
    const auto data = client.Receive(tolmira::net::Milliseconds(5000));
    // A timeout or any packet other than block 1 leads to a fresh request.
    if (!IsFirstBlock(data)) continue;
    // Block 1 is acknowledged at the transfer's port, not the listening port, before success is
    // reported.
    client.Send(data->port, tolmira::tftp::EncodeAck(1));
    return true;
  }
  return false;
}

LosingRead ReadLosing(const TftpTestClient& reader, std::uint16_t port, std::size_t blockSize,
                      std::multiset<std::uint16_t> lost) {
  LosingRead read;
  // `block` advances only after an acknowledgement, so a lost block is expected again on the next
  // arrival.
  for (std::uint16_t block = 1;;) {
    const auto packet = reader.ReceiveFrom(port);
    const auto data = packet ? tolmira::tftp::DecodeData(packet->packet) : std::nullopt;
    if (!data || data->block != block) {
      // The fault text tells an empty wait apart from a wrong packet.
      read.fault = (packet ? "something else came instead of block " : "no block ") + std::to_string(block);
      return read;
    }
    // Each copy of a block in `lost` swallows one delivery without appending or acknowledging it.
    // For example, lost {3, 3} ignores block 3 twice, and it is taken on its third arrival.
    if (const auto loss = lost.find(block); loss != lost.end()) {
      lost.erase(loss);
      continue;
    }
    read.received.append(data->payload.begin(), data->payload.end());
    reader.Send(port, tolmira::tftp::EncodeAck(block));
    if (data->payload.size() < blockSize) return read;
    ++block;
  }
}

std::optional<Received> ReceiveOptionsGranted(const TftpTestClient& client, const tolmira::tftp::Options& asked) {
  return ReceiveFirst(
      client,
      [&asked](const Received& received) {
        // Packets that are not option acknowledgements decode to nothing and are passed over. The
        // granted set must equal `asked` exactly, so an answer that drops or changes an option is
        // passed over too.
        const auto granted = tolmira::tftp::DecodeOack(received.packet);
        return granted && *granted == asked;
      },
      kAnswerWait);
}

std::optional<tolmira::tftp::Data> ReceiveBlock(const TftpTestClient& client, std::uint16_t port, std::uint16_t block) {
  // Each ReceiveFrom waits its own kAnswerWait, so skipped resends can stretch the total wait
  // beyond one kAnswerWait.
  while (const auto packet = client.ReceiveFrom(port)) {
    if (tolmira::tftp::DecodeOack(packet->packet)) continue;
    auto data = tolmira::tftp::DecodeData(packet->packet);
    // Earlier blocks are resends and are skipped. A later block, or any other packet such as an
    // error, ends the search with nothing.
    if (data && data->block < block) continue;
    if (data && data->block == block) return data;
    return std::nullopt;
  }
  return std::nullopt;
}

bool IsFirstBlock(const std::optional<Received>& packet) {
  const auto data = packet ? tolmira::tftp::DecodeData(packet->packet) : std::nullopt;
  return data && data->block == 1;
}

}  // namespace tftp_test
