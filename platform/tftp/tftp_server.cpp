#include "platform/tftp/tftp_server.h"

#include <algorithm>
#include <variant>
#include <vector>

#include "platform/text/text.h"
#include "platform/tftp/tftp_root.h"

namespace tolmira::tftp {

namespace {

constexpr tolmira::net::Milliseconds kStopStep{200};
constexpr std::size_t kRequestBuffer = 65536;
constexpr const wchar_t* kOutcomeTexts[] = {L"completed", L"ended by the client", L"timed out", L"stopped",
                                            L"failed to send"};

std::wstring PeerText(const Peer& peer) {
  return tolmira::text::format(L"%u.%u.%u.%u:%u", peer.address >> 24, (peer.address >> 16) & 0xFF,
                               (peer.address >> 8) & 0xFF, peer.address & 0xFF, peer.port);
}

// The requested name for the log, cut after the longest name served.
std::wstring LoggedName(std::string_view name) {
  if (name.size() <= kMaxNameLength) return tolmira::text::widen(name);
  return tolmira::text::widen(name.substr(0, kMaxNameLength)) + L"...";
}

}  // namespace

TftpServer::TftpServer(std::filesystem::path root, std::uint16_t port, const std::atomic<bool>& stop, TftpLog log)
    : root_(std::move(root)), port_(port), stop_(stop), log_(std::move(log)) {}

TftpServer::~TftpServer() {
  // Each transfer takes the lock when it ends, so it is joined without it.
  std::list<Running> transfers;
  {
    std::lock_guard lock(mutex_);
    transfers.splice(transfers.begin(), transfers_);
  }
  for (Running& transfer : transfers) transfer.thread.join();
}

int TftpServer::bind() {
  if (!listener_.valid()) return listener_.error();
  return listener_.bind(0, port_);
}

void TftpServer::serve() {
  std::vector<std::uint8_t> buffer(kRequestBuffer);
  while (!stop_.load()) {
    const auto datagram = listener_.receive_from(buffer, kStopStep, nullptr);
    reapFinished();
    if (!datagram.result.ok()) continue;
    handle(std::span(buffer).first(datagram.result.bytes), {datagram.source, datagram.source_port});
  }
}

void TftpServer::refuse(Peer peer, std::uint16_t code, std::string_view message) const {
  listener_.send_to(peer.address, peer.port, EncodeError(code, message));
}

void TftpServer::handle(std::span<const std::uint8_t> packet, Peer peer) {
  const auto request = DecodeRequest(packet);
  if (!request) {
    ++dropped_;
    log(4, L"Malformed TFTP packet of %u bytes from %s dropped", static_cast<unsigned>(packet.size()),
               PeerText(peer));
    return;
  }
  const std::wstring name = LoggedName(request->filename);
  if (request->opcode == Opcode::wrq) {
    log(3, L"Write request for %s from %s refused", name, PeerText(peer));
    refuse(peer, kAccessViolation, "Write requests are refused");
    return;
  }
  if (request->mode != "octet" && request->mode != "netascii") {
    refuse(peer, kIllegalOperation, "Unsupported transfer mode");
    return;
  }
  start(*request, peer);
}

void TftpServer::start(const Request& request, Peer peer) {
  const std::wstring name = LoggedName(request.filename);
  auto opened = OpenUnderRoot(root_, request.filename);
  if (auto* refusal = std::get_if<Refusal>(&opened)) {
    log(3, L"Read request for %s from %s refused: %s", name, PeerText(peer),
               tolmira::text::widen(refusal->message));
    refuse(peer, refusal->code, refusal->message);
    return;
  }
  RootFile file = std::move(std::get<RootFile>(opened));
  tolmira::net::UdpSocket socket;
  if (!socket.valid() || socket.bind(0, 0) != 0) {
    refuse(peer, kNotDefined, "No transfer socket");
    return;
  }
  std::lock_guard lock(mutex_);
  if (const std::string_view reason = busyReason(peer); !reason.empty()) {
    log(3, L"Read request for %s from %s refused: %s", name, PeerText(peer), tolmira::text::widen(reason));
    refuse(peer, kNotDefined, reason);
    return;
  }
  TransferContent content = request.mode == "netascii" ? TransferContent::Netascii(std::move(file))
                                                        : TransferContent::Octet(std::move(file));
  TransferSettings settings = NegotiateOptions(request.options, content.size());
  log(6, L"Sending %s to %s", name, PeerText(peer));
  Running& running = transfers_.emplace_back();
  running.client = peer.address;
  running.thread = std::thread([this, &running, name, peer, socket = std::move(socket),
                                content = std::move(content), settings = std::move(settings)]() mutable {
    ReadTransfer transfer(std::move(socket), peer, std::move(content), std::move(settings), stop_);
    const TransferOutcome outcome = transfer.run();
    log(outcome == TransferOutcome::completed ? 6 : 3, L"Transfer of %s to %s %s", name, PeerText(peer),
               kOutcomeTexts[static_cast<int>(outcome)]);
    std::lock_guard done(mutex_);
    running.finished = true;
  });
}

std::string_view TftpServer::busyReason(Peer peer) const {
  if (transfers_.size() >= kMaxTransfers) return "Server busy";
  const auto sameClient = std::count_if(transfers_.begin(), transfers_.end(), [&](const Running& running) {
    return !running.finished && running.client == peer.address;
  });
  if (static_cast<std::size_t>(sameClient) >= kMaxTransfersPerClient) return "Too many transfers for this client";
  return {};
}

void TftpServer::reapFinished() {
  std::lock_guard lock(mutex_);
  for (auto it = transfers_.begin(); it != transfers_.end();) {
    if (!it->finished) {
      ++it;
      continue;
    }
    it->thread.join();
    it = transfers_.erase(it);
  }
}

}  // namespace tolmira::tftp
