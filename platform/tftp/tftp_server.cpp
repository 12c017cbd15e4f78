/*
 * Runs a read-only TFTP server on one thread. serve waits on readiness_ for the listener (key 0)
 * and for each transfer's own socket, handles every event of a batch with one shared time, then
 * expires due timers, and checks the stop flag between batches. A request is decoded, checked,
 * placed in slots_, its file opened under root_ and its options negotiated; launch then files the
 * ReadTransfer in running_ under a key made of a generation and an index. Events, timers and
 * reclaims reach a transfer only through find, which rejects the keys of ended ones. end is the
 * one place where a transfer is dropped and its index freed.
 */
#include "platform/tftp/tftp_server.h"

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <exception>
#include <variant>

#include "platform/text/text.h"
#include "platform/tftp/tftp_root.h"

namespace tolmira::tftp {

namespace {

// This is the longest single wait, so a raised stop flag is seen within about 200 ms even when no
// timer is due.
constexpr tolmira::net::Milliseconds kStopStep{200};
// Transfer keys are never 0, because launch skips generation 0.
constexpr std::uint64_t kListenerKey = 0;
// Requests are read up to this many at a time, each up to the largest
// datagram; a client's packets (acknowledgements, errors) are short.
constexpr std::size_t kRequestSlots = 8;
// The request slots take 8 × 65536 bytes and the packet slots 16 × 2048, together one buffer of
// 557056 bytes.
constexpr std::size_t kRequestBuffer = 65536;
constexpr std::size_t kPacketSlots = 16;
constexpr std::size_t kPacketBuffer = 2048;
// Asks the system for 4 MiB for the listener's receive buffer; the system may grant less.
constexpr int kListenerBuffer = 4 << 20;
// The memory that transfers left free is given back to the system once
// three quarters of at least this many transfers that ran at once ended.
constexpr std::size_t kTrimAfter = 256;
// Each transfer holds two descriptors (its socket and its file); this many
// are left for the rest of the process.
constexpr rlim_t kOtherDescriptors = 256;
// end indexes this array by the numeric value of TransferOutcome, so its order must follow the
// enum's.
constexpr const wchar_t* kOutcomeTexts[] = {L"completed",
                                            L"ended by the client",
                                            L"timed out",
                                            L"stopped",
                                            L"given up: its client had never answered, and its place was needed",
                                            L"given up: it fell behind, and its place was needed",
                                            L"failed to send",
                                            L"failed: the system refused it memory or another resource"};

std::wstring PeerText(const Peer& peer) {
  return tolmira::text::format(L"%u.%u.%u.%u:%u", peer.address >> 24, (peer.address >> 16) & 0xFF,
                               (peer.address >> 8) & 0xFF, peer.address & 0xFF, peer.port);
}

// The requested name for the log, cut after the longest name served.
std::wstring LoggedName(std::string_view name) {
  if (name.size() <= kMaxNameLength) return tolmira::text::widen(name);
  // A name of 600 bytes is logged as its first 512 bytes followed by "...".
  return tolmira::text::widen(name.substr(0, kMaxNameLength)) + L"...";
}

// The places the process's descriptors allow, the limit of open descriptors
// raised first to what the system allows the process (its hard limit).
std::size_t PlacesTheDescriptorsAllow() {
  rlimit limit{};
  // When the limit cannot be read, as many places as kMaxTransfers are allowed.
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return kMaxTransfers;
  if (limit.rlim_cur < limit.rlim_max) {
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    // If the raise is refused, the current limit is kept.
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  // With a limit of 1024 this gives (1024 − 256) / 2 = 384 places, capped by kMaxTransfers. A
  // limit of 258 or less still leaves one place.
  if (limit.rlim_cur <= kOtherDescriptors + 2) return 1;
  return static_cast<std::size_t>(std::min<rlim_t>(kMaxTransfers, (limit.rlim_cur - kOtherDescriptors) / 2));
}

// A call on a transfer, which ends it when the system refuses it memory.
template <typename Call>
ReadTransfer::Ended Guarded(Call call) {
  // Any std::exception ends the transfer as failed, not only a refused allocation, and the serve
  // loop carries on.
  try {
    return call();
  } catch (const std::exception&) {
    return TransferOutcome::failed;
  }
}

void FillSlots(std::span<std::uint8_t> buffers, std::vector<tolmira::net::DatagramSlot>& slots, std::size_t count,
               std::size_t size) {
  slots.resize(count);
  // Slot i gets bytes i × size up to (i + 1) × size, so no two slots overlap.
  for (std::size_t i = 0; i < count; ++i) slots[i].buffer = buffers.subspan(i * size, size);
}

}  // namespace

TftpServer::TftpServer(std::filesystem::path root, std::uint16_t port, const std::atomic<bool>& stop, TftpLog log)
    : root_(std::move(root)),
      port_(port),
      stop_(stop),
      log_(std::move(log)),
      buffers_(kRequestSlots * kRequestBuffer + kPacketSlots * kPacketBuffer) {
  const std::span<std::uint8_t> buffers(buffers_);
  // The request slots take the front of the buffer and the packet slots the rest.
  FillSlots(buffers.first(kRequestSlots * kRequestBuffer), requestSlots_, kRequestSlots, kRequestBuffer);
  FillSlots(buffers.subspan(kRequestSlots * kRequestBuffer), packetSlots_, kPacketSlots, kPacketBuffer);
}

TftpServer::~TftpServer() = default;

int TftpServer::bind() {
  // A socket that failed to open reports its error before anything is bound.
  if (!listener_.valid()) return listener_.error();
  if (!readiness_.valid()) return readiness_.error();
  // The places are counted, raising the descriptor limit, before TransferSlots is sized by them.
  places_ = PlacesTheDescriptorsAllow();
  slots_ = TransferSlots(places_);
  // Room for the requests of a boot storm that come while others are read
  // (what the system allows of it).
  tolmira::net::set_receive_buffer(listener_, kListenerBuffer);
  if (const int error = listener_.bind(0, port_)) return error;
  // Key 0 marks the listener in serve. The last argument is the same room watch that follow
  // changes for transfers, and it stays off for the listener.
  return readiness_.add(listener_.socket(), kListenerKey, false);
}

void TftpServer::serve() {
  std::array<tolmira::net::Readiness::Event, 256> events;
  while (!stop_.load()) {
    // The wait ends at the next timer or after kStopStep, whichever comes first.
    const int count = readiness_.wait(events, nextWait(SlotClock::now()));
    // One time serves the whole batch, so every event and timer of a pass sees the same now.
    const auto now = SlotClock::now();
    for (int i = 0; i < count; ++i) {
      const auto& event = events[static_cast<std::size_t>(i)];
      if (event.key == kListenerKey) {
        receiveRequests(now);
      } else {
        serveTransfer(event, now);
      }
    }
    expireTimers(now);
  }
  // Transfers still running when the loop stops are ended as stopped, which removes them from
  // readiness_ and slots_.
  for (auto& running : running_) {
    if (running) end(*running, TransferOutcome::stopped);
  }
}

tolmira::net::Milliseconds TftpServer::nextWait(SlotClock::time_point now) const {
  if (timers_.empty()) return kStopStep;
  // ceil keeps the wait from ending before the timer is due. With 1.2 ms left the wait is 2 ms,
  // and a timer already past gives 0.
  const auto left = std::chrono::ceil<tolmira::net::Milliseconds>(timers_.top().at - now);
  return std::clamp(left, tolmira::net::Milliseconds(0), kStopStep);
}

void TftpServer::receiveRequests(SlotClock::time_point now) {
  // Waiting datagrams are read into the 8 request slots; a negative count reads none.
  const int count = tolmira::net::receive_waiting(listener_, requestSlots_);
  for (int i = 0; i < count; ++i) {
    const auto& slot = requestSlots_[static_cast<std::size_t>(i)];
    handle(slot.buffer.first(slot.bytes), {slot.source, slot.source_port}, now);
  }
}

void TftpServer::refuse(Peer peer, std::uint16_t code, std::string_view message) const {
  listener_.send_to(peer.address, peer.port, EncodeError(code, message));
}

void TftpServer::handle(std::span<const std::uint8_t> packet, Peer peer, SlotClock::time_point now) {
  const auto request = DecodeRequest(packet);
  if (!request) {
    // A malformed packet gets no reply, only a count and a log line.
    ++dropped_;
    log(4, TftpLogKind::malformedPacket, L"Malformed TFTP packet of %u bytes from %s dropped",
        static_cast<unsigned>(packet.size()), PeerText(peer));
    return;
  }
  const std::wstring name = LoggedName(request->filename);
  if (request->opcode == Opcode::wrq) {
    log(3, TftpLogKind::writeRefused, L"Write request for %s from %s refused", name, PeerText(peer));
    // Write requests are refused for every file, with an access violation.
    refuse(peer, kAccessViolation, "Write requests are refused");
    return;
  }
  // The mode was lowered when it was decoded, so "NETASCII" passes.
  if (request->mode != "octet" && request->mode != "netascii") {
    refuse(peer, kIllegalOperation, "Unsupported transfer mode");
    return;
  }
  prepare(*request, peer, now);
}

void TftpServer::refuseFailed(Peer peer, const std::wstring& name, std::wstring_view why, std::string_view message) {
  log(3, TftpLogKind::requestFailed, L"Read request for %s from %s refused: %s", name, PeerText(peer), why);
  refuse(peer, kNotDefined, message);
}

void TftpServer::prepare(const Request& request, Peer peer, SlotClock::time_point now) {
  const std::wstring name = LoggedName(request.filename);
  // The place is asked for before the file is opened, so an ignored request costs no file open.
  const Placement placement = slots_.place(peer.address, now);
  if (placement.kind == Placement::ignore) {
    log(4, TftpLogKind::requestIgnored, L"Read request for %s from %s ignored: %s", name, PeerText(peer),
        placement.byClient ? L"its client holds its share of the transfers" : L"every transfer is taken");
    return;
  }
  // The file is opened before any reclaim, so a refused request never ends a running transfer.
  auto opened = OpenUnderRoot(root_, request.filename);
  if (auto* refusal = std::get_if<Refusal>(&opened)) {
    log(3, TftpLogKind::requestRefused, L"Read request for %s from %s refused: %s", name, PeerText(peer),
        tolmira::text::widen(refusal->message));
    refuse(peer, refusal->code, refusal->message);
    return;
  }
  if (placement.reclaim) {
    // The transfer to reclaim may already have ended; find then returns null and nothing is ended.
    if (Running* reclaimed = find(*placement.reclaim)) {
      end(*reclaimed, placement.fellBehind ? TransferOutcome::overtaken : TransferOutcome::reclaimed);
    }
  }
  try {
    tolmira::net::UdpSocket socket;
    if (!socket.valid() || socket.bind(0, 0) != 0) {
      refuseFailed(peer, name, L"no transfer socket", "No transfer socket");
      return;
    }
    RootFile file = std::move(std::get<RootFile>(opened));
    TransferContent content = request.mode == "netascii" ? TransferContent::Netascii(std::move(file))
                                                          : TransferContent::Octet(std::move(file));
    // The content's size goes to NegotiateOptions, so tsize is answered only when that size is
    // known.
    TransferSettings settings = NegotiateOptions(request.options, content.size());
    launch(ReadTransfer(std::move(socket), peer, std::move(content), std::move(settings), now), name, now);
  } catch (const std::exception&) {
    refuseFailed(peer, name, L"the system refused the transfer memory", "The transfer could not start");
  }
}

void TftpServer::launch(ReadTransfer transfer, std::wstring name, SlotClock::time_point now) {
  auto running = std::make_unique<Running>(Running{std::move(transfer), std::move(name), 0});
  // Freed indexes are reused before running_ grows.
  const std::size_t index = freeIndexes_.empty() ? running_.size() : freeIndexes_.back();
  if (++generation_ == 0) ++generation_;
  // The generation fills the high 32 bits and the index the low ones. Generation 3 at index 5
  // gives 0x0000000300000005, so a later transfer at index 5 gets a different key.
  running->key = (static_cast<std::uint64_t>(generation_) << 32) | index;
  const Peer peer = running->transfer.peer();
  // The free index is taken only once the socket is watched. On failure, running is destroyed and
  // the index stays free.
  if (const int error = readiness_.add(running->transfer.socket().socket(), running->key, false)) {
    refuseFailed(peer, running->name, tolmira::text::format(L"its socket cannot be watched (error %d)", error),
                 "No transfer socket");
    return;
  }
  if (index == running_.size()) {
    running_.push_back(std::move(running));
  } else {
    freeIndexes_.pop_back();
    running_[index] = std::move(running);
  }
  Running& started = *running_[index];
  const std::uint64_t key = started.key;
  // The transfer is added to slots_ only once it is in running_, so a later reclaim can find it.
  slots_.add(key, peer.address, started.transfer.silentFrom(), started.transfer.timeout());
  mostRunning_ = std::max(mostRunning_, slots_.size());
  log(6, TftpLogKind::transferStarted, L"Sending %s to %s", started.name, PeerText(peer));
  follow(started, Guarded([&] { return started.transfer.start(sender_, now); }));
  // start may have ended the transfer and freed its index, so it is looked up again by key before
  // its timer is set.
  if (const Running* still = find(key)) timers_.push({still->transfer.deadline(), key});
}

TftpServer::Running* TftpServer::find(std::uint64_t key) {
  const std::size_t index = key & 0xFFFFFFFF;
  // The key must match as well, so an event or timer for an ended transfer whose index was reused
  // finds nothing.
  if (index >= running_.size() || !running_[index] || running_[index]->key != key) return nullptr;
  return running_[index].get();
}

void TftpServer::serveTransfer(const tolmira::net::Readiness::Event& event, SlotClock::time_point now) {
  Running* running = find(event.key);
  if (running == nullptr) return;
  ReadTransfer& transfer = running->transfer;
  // This stays empty until a packet, a failed read or a send ends the transfer.
  ReadTransfer::Ended ended;
  if (event.readable) {
    // Answers are counted before the read, so slots_.moved learns how many this batch brought.
    const std::uint64_t answers = transfer.answers();
    const int count = tolmira::net::receive_waiting(transfer.socket(), packetSlots_);
    // A failed read ends the transfer with the send-failure outcome.
    if (count < 0) ended = TransferOutcome::sendFailed;
    // Packets after the one that ends the transfer are not handed to it.
    for (int i = 0; i < count && !ended; ++i) {
      const auto& slot = packetSlots_[static_cast<std::size_t>(i)];
      ended = Guarded([&] {
        return transfer.received(slot.buffer.first(slot.bytes), {slot.source, slot.source_port}, sender_, now);
      });
    }
    slots_.moved(event.key, static_cast<std::size_t>(transfer.answers() - answers), now);
  }
  // Room to send is handled only while the transfer still runs.
  if (!ended && event.writable) ended = Guarded([&] { return transfer.writable(sender_, now); });
  follow(*running, ended);
}

void TftpServer::follow(Running& running, ReadTransfer::Ended ended) {
  if (ended) {
    end(running, *ended);
    return;
  }
  const bool watch = running.transfer.waitsForRoom();
  // readiness_ is changed only when the wish for room changes, not on every event.
  if (watch == running.watchesRoom) return;
  readiness_.change(running.transfer.socket().socket(), running.key, watch);
  running.watchesRoom = watch;
}

void TftpServer::end(Running& running, TransferOutcome outcome) {
  const bool completed = outcome == TransferOutcome::completed;
  // A completed transfer logs at level 6; every other outcome logs at level 3.
  log(completed ? 6 : 3, completed ? TftpLogKind::transferCompleted : TftpLogKind::transferEnded,
      L"Transfer of %s to %s %s", running.name, PeerText(running.transfer.peer()),
      kOutcomeTexts[static_cast<int>(outcome)]);
  // The transfer is unwatched and its slot removed before its Running is destroyed. The reference
  // is invalid after this call, so callers look the key up again.
  readiness_.remove(running.transfer.socket().socket());
  slots_.remove(running.key);
  const std::size_t index = running.key & 0xFFFFFFFF;
  running_[index].reset();
  // The freed index can be reused, and its old key no longer matches, so find drops stale timers
  // and events.
  freeIndexes_.push_back(index);
  giveBackMemory();
}

void TftpServer::giveBackMemory() {
  // With a peak of 400 transfers, memory is trimmed once 100 or fewer run. The peak then restarts
  // at the current count, so another trim needs a new peak of at least 256.
  if (mostRunning_ < kTrimAfter || slots_.size() > mostRunning_ / 4) return;
  ::malloc_trim(0);
  mostRunning_ = slots_.size();
}

void TftpServer::expireTimers(SlotClock::time_point now) {
  // Timers are not removed when a transfer ends or its deadline moves; stale entries are skipped
  // or pushed again here.
  while (!timers_.empty() && timers_.top().at <= now) {
    const Timer timer = timers_.top();
    timers_.pop();
    Running* running = find(timer.key);
    if (running == nullptr) continue;
    // A timer whose transfer's deadline has moved later does not expire it; it is pushed again at
    // the new deadline.
    if (running->transfer.deadline() <= now) {
      follow(*running, Guarded([&] { return running->transfer.expired(sender_, now); }));
      // expired may have ended the transfer and freed its Running.
      running = find(timer.key);
      if (running == nullptr) continue;
    }
    timers_.push({running->transfer.deadline(), timer.key});
  }
}

}  // namespace tolmira::tftp
