#include "platform/tftp/tftp_server.h"

#include <algorithm>
#include <variant>
#include <vector>

#include "platform/text/text.h"
#include "platform/tftp/tftp_root.h"

namespace tolmira::tftp {

namespace {

constexpr tolmira::net::Milliseconds kStopStep{200};
// While requests wait, the listener looks this often for a place that came
// free because its transfer ended.
constexpr tolmira::net::Milliseconds kWaitingStep{10};
constexpr std::size_t kRequestBuffer = 65536;
constexpr const wchar_t* kOutcomeTexts[] = {L"completed",
                                            L"ended by the client",
                                            L"timed out",
                                            L"stopped",
                                            L"given up: it had fallen silent or behind, and its place was needed",
                                            L"failed to send"};
constexpr std::string_view kServerBusy = "Server busy";
constexpr std::string_view kClientBusy = "Too many transfers for this client";

std::wstring PeerText(const Peer& peer) {
  return tolmira::text::format(L"%u.%u.%u.%u:%u", peer.address >> 24, (peer.address >> 16) & 0xFF,
                               (peer.address >> 8) & 0xFF, peer.address & 0xFF, peer.port);
}

// The requested name for the log, cut after the longest name served.
std::wstring LoggedName(std::string_view name) {
  if (name.size() <= kMaxNameLength) return tolmira::text::widen(name);
  return tolmira::text::widen(name.substr(0, kMaxNameLength)) + L"...";
}

bool SamePeer(const Peer& a, const Peer& b) { return a.address == b.address && a.port == b.port; }

}  // namespace

TftpServer::TftpServer(std::filesystem::path root, std::uint16_t port, const std::atomic<bool>& stop, TftpLog log)
    : root_(std::move(root)), port_(port), stop_(stop), log_(std::move(log)) {}

TftpServer::~TftpServer() {
  // Every transfer ends on the stop flag.
  for (auto* list : {&transfers_, &ending_}) {
    for (Running& transfer : *list) transfer.thread.join();
  }
}

int TftpServer::bind() {
  if (!listener_.valid()) return listener_.error();
  return listener_.bind(0, port_);
}

void TftpServer::serve() {
  std::vector<std::uint8_t> buffer(kRequestBuffer);
  while (!stop_.load()) {
    const auto datagram = listener_.receive_from(buffer, nextWait(), nullptr);
    retryWaiting(reapFinished());
    if (!datagram.result.ok()) continue;
    handle(std::span(buffer).first(datagram.result.bytes), {datagram.source, datagram.source_port});
  }
}

tolmira::net::Milliseconds TftpServer::nextWait() const {
  auto wait = waiting_.empty() ? kStopStep : kWaitingStep;
  const auto now = SlotClock::now();
  for (const Waiting& waiting : waiting_) {
    const auto left = std::chrono::ceil<tolmira::net::Milliseconds>(waiting.retryAt - now);
    wait = std::clamp(left, tolmira::net::Milliseconds(0), wait);
  }
  return wait;
}

void TftpServer::refuse(Peer peer, std::uint16_t code, std::string_view message) const {
  listener_.send_to(peer.address, peer.port, EncodeError(code, message));
}

void TftpServer::refuseBusy(const Prepared& transfer, bool byClient) const {
  const std::string_view reason = byClient ? kClientBusy : kServerBusy;
  log(3, L"Read request for %s from %s refused: %s", transfer.name, PeerText(transfer.peer),
      tolmira::text::widen(reason));
  refuse(transfer.peer, kNotDefined, reason);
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
  prepare(*request, peer);
}

void TftpServer::prepare(const Request& request, Peer peer) {
  const std::wstring name = LoggedName(request.filename);
  if (std::any_of(waiting_.begin(), waiting_.end(),
                  [&](const Waiting& waiting) { return SamePeer(waiting.transfer.peer, peer); })) {
    log(4, L"Read request for %s from %s sent again while it waits: dropped", name, PeerText(peer));
    return;
  }
  auto opened = OpenUnderRoot(root_, request.filename);
  if (auto* refusal = std::get_if<Refusal>(&opened)) {
    log(3, L"Read request for %s from %s refused: %s", name, PeerText(peer), tolmira::text::widen(refusal->message));
    refuse(peer, refusal->code, refusal->message);
    return;
  }
  RootFile file = std::move(std::get<RootFile>(opened));
  TransferContent content = request.mode == "netascii" ? TransferContent::Netascii(std::move(file))
                                                        : TransferContent::Octet(std::move(file));
  TransferSettings settings = NegotiateOptions(request.options, content.size());
  Prepared transfer{peer, name, std::move(content), std::move(settings)};
  const auto wait = place(transfer);
  if (!wait) return;
  const auto fromClient = std::count_if(waiting_.begin(), waiting_.end(), [&](const Waiting& waiting) {
    return waiting.transfer.peer.address == peer.address;
  });
  if (waiting_.size() >= kMaxWaiting || static_cast<std::size_t>(fromClient) >= kMaxWaitingPerClient) {
    refuseBusy(transfer, waiting_.size() < kMaxWaiting);
    return;
  }
  log(6, L"Read request for %s from %s waits for a place", name, PeerText(peer));
  const auto deadline = SlotClock::now() + kMaxPlaceWait;
  waiting_.push_back({std::move(transfer), std::min(wait->retryAt, deadline), deadline});
}

std::optional<Placement> TftpServer::place(Prepared& transfer) {
  std::vector<SlotHolder> holders;
  std::vector<std::list<Running>::iterator> running;
  for (auto it = transfers_.begin(); it != transfers_.end(); ++it) {
    holders.push_back(it->control.moves.holder(it->peer.address));
    running.push_back(it);
  }
  const Placement placement = PlaceTransfer(holders, transfer.peer.address, SlotClock::now());
  if (placement.kind == Placement::wait) return placement;
  launch(std::move(transfer), placement.reclaim ? running[*placement.reclaim] : transfers_.end());
  return std::nullopt;
}

void TftpServer::launch(Prepared transfer, std::list<Running>::iterator reclaim) {
  if (reclaim != transfers_.end()) {
    reclaim->control.reclaimed = true;
    ending_.splice(ending_.end(), transfers_, reclaim);
  }
  tolmira::net::UdpSocket socket;
  if (!socket.valid() || socket.bind(0, 0) != 0) {
    refuse(transfer.peer, kNotDefined, "No transfer socket");
    return;
  }
  const auto silence = std::min<SlotClock::duration>(transfer.settings.timeout, kDefaultTimeout);
  Running& running = transfers_.emplace_back(stop_, transfer.peer, SlotClock::now(), silence);
  log(6, L"Sending %s to %s", transfer.name, PeerText(transfer.peer));
  running.thread = std::thread([this, &running, transfer = std::move(transfer), socket = std::move(socket)]() mutable {
    ReadTransfer read(std::move(socket), transfer.peer, std::move(transfer.content), std::move(transfer.settings),
                      running.control);
    const TransferOutcome outcome = read.run();
    log(outcome == TransferOutcome::completed ? 6 : 3, L"Transfer of %s to %s %s", transfer.name,
        PeerText(transfer.peer), kOutcomeTexts[static_cast<int>(outcome)]);
    running.control.finished = true;
  });
}

void TftpServer::retryWaiting(bool placeFreed) {
  const auto now = SlotClock::now();
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    if (!placeFreed && now < it->retryAt) {
      ++it;
      continue;
    }
    const auto wait = place(it->transfer);
    if (wait && now < it->deadline) {
      it->retryAt = std::min(wait->retryAt, it->deadline);
      ++it;
      continue;
    }
    if (wait) refuseBusy(it->transfer, wait->byClient);
    it = waiting_.erase(it);
  }
}

bool TftpServer::reapFinished() {
  bool placeFreed = false;
  for (auto* list : {&transfers_, &ending_}) {
    for (auto it = list->begin(); it != list->end();) {
      if (!it->control.finished.load()) {
        ++it;
        continue;
      }
      it->thread.join();
      it = list->erase(it);
      if (list == &transfers_) placeFreed = true;
    }
  }
  return placeFreed;
}

}  // namespace tolmira::tftp
