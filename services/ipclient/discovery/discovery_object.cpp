/*
 * Owns the discovery sockets and the receive thread. Start binds a receiving socket to the reply
 * port and opens a sending socket. It then starts a thread that decodes each reply: target replies
 * go to the target list, and found replies store their source in m_found and wake the waiters.
 * m_stateLock guards the sockets, the thread and the stop signal. m_waitLock guards m_found and
 * m_stopped together with m_changed, and Stop sets m_stopped so that Pause and WaitFound return
 * early.
 */
#include "services/ipclient/discovery/discovery_object.h"

#include "platform/net/address.h"
#include "platform/text/text.h"
#include "protocol/agent/discovery_datagram.h"
#include "services/common/service_log.h"
#include "services/ipclient/discovery/target_list.h"

namespace net = tolmira::net;
namespace text = tolmira::text;

namespace {

// Each receive waits at most this long before the loop checks the stop signal again.
constexpr net::Milliseconds kReceiveWait{4000};

}  // namespace

bool DiscoveryObject::Start(std::uint16_t replyPort) {
  std::lock_guard<std::mutex> hold(m_stateLock);
  // Once started, a second Start returns true and keeps the first bound port.
  if (m_thread.joinable()) return true;
  auto receiver = std::make_shared<net::UdpSocket>();
  auto sender = std::make_shared<net::UdpSocket>();
  auto stop = std::make_shared<net::Interrupter>();
  if (!receiver->valid() || !sender->valid() || receiver->set_broadcast(true) != 0 ||
      receiver->bind(net::kAnyAddress, replyPort) != 0 || sender->set_broadcast(true) != 0) {
    LogError(L"Agent discovery could not open its sockets on UDP port %d", static_cast<int>(replyPort));
    // The local shared pointers are released on return, and nothing is stored in the members.
    return false;
  }
  {
    std::lock_guard<std::mutex> waits(m_waitLock);
    // Clearing the flag keeps waits after a restart from ending at once because of the earlier
    // stop.
    m_stopped = false;
    m_found = 0;
  }
  // The port actually bound, which differs from `replyPort` when that is 0.
  m_replyPort = receiver->port();
  m_sender = std::move(sender);
  m_stopSignal = stop;
  // The receiver is held only by the thread's copy, so it lives exactly as long as the loop uses
  // it.
  m_thread = std::thread([this, receiver, stop] { ReceiveLoop(receiver, stop); });
  return true;
}

void DiscoveryObject::Stop() {
  std::thread thread;
  {
    std::lock_guard<std::mutex> hold(m_stateLock);
    if (m_stopSignal) m_stopSignal->interrupt();
    // After the move, m_thread is no longer joinable, so Running reports false at once. The join
    // happens outside the lock.
    thread = std::move(m_thread);
  }
  {
    std::lock_guard<std::mutex> waits(m_waitLock);
    m_stopped = true;
  }
  m_changed.notify_all();
  if (thread.joinable()) thread.join();
  // The list is emptied after the join, so the receive thread cannot add a target after the clear.
  ClearTargetList();
  std::lock_guard<std::mutex> hold(m_stateLock);
  // A sender that SendToAll has already copied stays usable until that loop ends, because it is
  // shared.
  m_sender.reset();
  m_stopSignal.reset();
  m_replyPort = 0;
}

bool DiscoveryObject::Running() {
  std::lock_guard<std::mutex> hold(m_stateLock);
  return m_thread.joinable();
}

std::uint16_t DiscoveryObject::ReplyPort() {
  std::lock_guard<std::mutex> hold(m_stateLock);
  return m_replyPort;
}

std::shared_ptr<net::UdpSocket> DiscoveryObject::Sender() {
  std::lock_guard<std::mutex> hold(m_stateLock);
  return m_sender;
}

void DiscoveryObject::SendToAll(std::span<const std::uint8_t> datagram, const std::vector<std::uint32_t>& addresses,
                                std::uint16_t port) {
  // The copy is taken under the lock, and the sends run without holding it.
  const auto sender = Sender();
  if (!sender) return;
  for (const std::uint32_t address : addresses) sender->send_to(address, port, datagram);
}

bool DiscoveryObject::Pause(std::chrono::milliseconds duration) {
  std::unique_lock<std::mutex> hold(m_waitLock);
  // wait_for returns the predicate's value, so a stop gives false. Pause(0) only tests the flag.
  return !m_changed.wait_for(hold, duration, [this] { return m_stopped; });
}

void DiscoveryObject::ResetFound() {
  std::lock_guard<std::mutex> hold(m_waitLock);
  m_found = 0;
}

std::uint32_t DiscoveryObject::WaitFound(std::chrono::milliseconds duration) {
  std::unique_lock<std::mutex> hold(m_waitLock);
  m_changed.wait_for(hold, duration, [this] { return m_stopped || m_found != 0; });
  // A stop outranks a found address that arrived before it.
  return m_stopped ? 0 : m_found;
}

void DiscoveryObject::ReceiveLoop(std::shared_ptr<net::UdpSocket> receiver, std::shared_ptr<net::Interrupter> stop) {
  std::vector<std::uint8_t> buffer(kDiscoveryReplyMax);
  while (!stop->interrupted()) {
    const net::Datagram datagram = receiver->receive_from(buffer, kReceiveWait, stop.get());
    // Failed or timed-out receives are skipped, and only the received bytes are decoded.
    if (datagram.result.ok()) HandleDatagram(std::span(buffer.data(), datagram.result.bytes), datagram.source);
  }
}

void DiscoveryObject::HandleDatagram(std::span<const std::uint8_t> bytes, std::uint32_t source) {
  const auto reply = DecodeDiscoveryReply(bytes);
  if (!reply) {
    ++m_malformed;
    LogMessage(LogLevel::warning, L"Discovery: dropped an unreadable reply of %d bytes from %S",
               static_cast<int>(bytes.size()), net::ipv4_text(source));
    return;
  }
  if (reply->kind == DISCOVERY_REPLY::Kind::target) {
    AddOrUpdateTarget(text::widen(reply->mac).c_str(), text::widen(reply->name).c_str(), source, reply->vendorId);
  } else if (reply->kind == DISCOVERY_REPLY::Kind::found) {
    {
      std::lock_guard<std::mutex> hold(m_waitLock);
      // The last found reply wins. One that arrives with no search running is cleared by the next
      // search's ResetFound.
      m_found = source;
    }
    m_changed.notify_all();
  }
}

DiscoveryObject& Discovery() {
  // Created on first call. Its destructor runs Stop at program exit.
  static DiscoveryObject object;
  return object;
}

std::vector<std::uint32_t> BroadcastAddresses(const wchar_t* const* broadcasts) {
  std::vector<std::uint32_t> addresses;
  if (broadcasts == nullptr) return addresses;
  for (const wchar_t* const* entry = broadcasts; *entry != nullptr; ++entry) {
    // Entries are trimmed before parsing, and unparsable ones are skipped. A duplicate address
    // stays in the list and is sent to twice.
    if (const auto address = net::parse_ipv4(text::narrow(text::trim(std::wstring_view(*entry))))) {
      addresses.push_back(*address);
    }
  }
  return addresses;
}
