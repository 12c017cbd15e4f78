/*
 * Receives traps on a UDP socket in a background thread and hands them to callers through a
 * bounded queue. SnmpMgrTrapListen creates the Impl, an eventfd for waking the thread and the
 * server session, then starts the thread. The thread polls the socket and the eventfd; each
 * datagram read calls receive, which converts it, answers it if it is an inform, and appends it to
 * the queue under the mutex. Callers block in wait and take traps with SnmpMgrGetTrap. stop() sets
 * the flag and writes the eventfd, and the destructor stops and then joins the thread before the
 * Impl is freed.
 */
#include "platform/snmp/trap_listener.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/snmp/mgmt_api.h"
#include "platform/snmp/port_setting.h"
#include "platform/snmp/server_session.h"

namespace tolmira::snmp {

namespace {

// Used only when neither the options nor the TOLMIRA_SNMP_TRAP_PORT setting give a port.
constexpr std::uint16_t kStandardTrapPort = 162;

std::optional<Trap> trap_from_v1(const netsnmp_pdu& message, const IpAddress& sender) {
  Trap trap;
  if (message.enterprise != nullptr) {
    trap.enterprise.assign(message.enterprise, message.enterprise + message.enterprise_length);
  }
  // The four address bytes are copied as they are, so the address stays in network byte order.
  std::memcpy(trap.agentAddress.octets.data(), message.agent_addr, 4);
  trap.genericTrap = static_cast<LONG>(message.trap_type);
  trap.specificTrap = static_cast<LONG>(message.specific_type);
  trap.timeStamp = static_cast<std::uint32_t>(message.time);
  trap.bindings = netsnmp::to_varbinds(message.variables);
  trap.source = sender;
  return trap;
}

}  // namespace

// The mutex guards queue, dropped and stopped. server, wake_fd and queue_limit are set before the
// thread starts and are not changed afterwards.
struct TrapListener::Impl {
  std::unique_ptr<netsnmp::ServerSession> server;
  int wake_fd = -1;
  std::size_t queue_limit = 0;

  mutable std::mutex mutex;
  std::condition_variable changed;
  std::deque<Trap> queue;
  std::size_t dropped = 0;
  bool stopped = false;

  std::thread thread;

  ~Impl() {
    if (wake_fd >= 0) close(wake_fd);
  }

  void receive(netsnmp_pdu& message) {
    const IpAddress sender = netsnmp::source_address(message).value_or(IpAddress{});
    std::optional<Trap> trap;
    switch (message.command) {
      case SNMP_MSG_TRAP:
        trap = trap_from_v1(message, sender);
        break;
      case SNMP_MSG_INFORM:
        // The acknowledgement is sent before conversion and before the queue is checked, so an
        // inform is answered even if it is then dropped.
        acknowledge(message);
        [[fallthrough]];
      case SNMP_MSG_TRAP2:
        trap = trap_from_notification(netsnmp::to_varbinds(message.variables), sender);
        break;
      default:
        return;  // requests and responses are not for a trap receiver
    }
    std::lock_guard lock(mutex);
    // dropped counts both notifications that could not be converted and traps that found
    // queue_limit traps already waiting.
    if (!trap || queue.size() >= queue_limit) {
      ++dropped;
      return;
    }
    // The community is added here, so it is set for v1 traps and converted notifications alike.
    trap->community = netsnmp::community_of(message);
    queue.push_back(std::move(*trap));
    changed.notify_all();
  }

  void acknowledge(const netsnmp_pdu& inform) {
    // The response is a clone of the inform, so it keeps the inform's request id and bindings;
    // only the command and error fields change.
    netsnmp::PduPtr response(snmp_clone_pdu(const_cast<netsnmp_pdu*>(&inform)));
    if (!response) return;
    response->command = SNMP_MSG_RESPONSE;
    response->errstat = 0;
    response->errindex = 0;
    server->send(std::move(response));
  }

  void run() {
    // A timeout of -1 blocks until the socket has a datagram or stop() writes the eventfd.
    pollfd fds[2] = {{server->fd(), POLLIN, 0}, {wake_fd, POLLIN, 0}};
    while (true) {
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      // The wake descriptor is checked first, so a stop ends the loop even while datagrams are
      // still waiting.
      if (fds[1].revents != 0) break;
      if (fds[0].revents != 0) server->read();
    }
  }

  void stop() {
    {
      std::lock_guard lock(mutex);
      // A repeated stop returns here, so the eventfd is written at most once.
      if (stopped) return;
      stopped = true;
      changed.notify_all();
    }
    const std::uint64_t one = 1;
    // The eventfd stays readable once written, so run exits even if it enters poll only after this
    // write.
    [[maybe_unused]] const ssize_t written = write(wake_fd, &one, sizeof one);
  }
};

TrapListener::TrapListener(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// The thread is joined here, before impl_ is freed, because the thread uses the Impl through a raw
// pointer.
TrapListener::~TrapListener() {
  impl_->stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

std::uint16_t TrapListener::port() const { return impl_->server->port(); }

std::size_t TrapListener::receive_buffer() const { return impl_->server->receive_buffer(); }

TrapListener::Wait TrapListener::wait(std::chrono::milliseconds timeout) {
  std::unique_lock lock(impl_->mutex);
  // The predicate guards against spurious wakeups and also catches a trap or stop that came before
  // the wait began.
  impl_->changed.wait_for(lock, timeout, [&] { return !impl_->queue.empty() || impl_->stopped; });
  // Waiting traps take precedence over Stopped, so the queue can still be drained after a stop.
  if (!impl_->queue.empty()) return Wait::TrapReady;
  return impl_->stopped ? Wait::Stopped : Wait::TimedOut;
}

void TrapListener::stop() { impl_->stop(); }

std::size_t TrapListener::dropped() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->dropped;
}

TrapListenResult SnmpMgrTrapListen(const TrapListenOptions& options) {
  auto impl = std::make_unique<TrapListener::Impl>();
  impl->queue_limit = options.queueLimit;
  impl->wake_fd = eventfd(0, EFD_CLOEXEC);
  if (impl->wake_fd < 0) return {nullptr, kErrorTrapListen};
  // The raw pointer stays valid after impl is moved into the TrapListener, because the Impl object
  // itself does not move.
  TrapListener::Impl* state = impl.get();
  // An explicit port, including 0 for a free one, wins; an empty port reads
  // TOLMIRA_SNMP_TRAP_PORT, and 162 is used when that is not set either.
  const std::uint16_t port = options.port.value_or(port_setting("TOLMIRA_SNMP_TRAP_PORT", kStandardTrapPort));
  impl->server = netsnmp::ServerSession::open(options.address, port,
                                              [state](netsnmp_pdu& message) { state->receive(message); });
  // On these early returns no thread has started yet, and destroying the Impl closes the eventfd.
  if (!impl->server) return {nullptr, kErrorTrapListen};
  if (options.receiveBuffer > 0) impl->server->set_receive_buffer(options.receiveBuffer);
  // The thread starts last, so run sees the opened server and a valid wake_fd.
  impl->thread = std::thread([state] { state->run(); });
  return {std::unique_ptr<TrapListener>(new TrapListener(std::move(impl))), 0};
}

std::optional<Trap> SnmpMgrGetTrap(TrapListener& listener) {
  std::lock_guard lock(listener.impl_->mutex);
  if (listener.impl_->queue.empty()) return std::nullopt;
  // Traps are taken from the front, oldest first.
  Trap trap = std::move(listener.impl_->queue.front());
  listener.impl_->queue.pop_front();
  return trap;
}

}  // namespace tolmira::snmp
