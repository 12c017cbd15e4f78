/*
 * Runs an RPC server on one listening socket. use_protseq_endpoint opens the socket, and
 * register_interface fills a table of shared, immutable registrations. listen starts a fixed
 * number of worker threads; each accepts one connection at a time, reads one request frame, checks
 * the caller and dispatches the call. mutex_ guards all shared state. session_ points at a Session
 * on listen's stack while listen runs, and session_changed_ signals both its start, for
 * wait_listening, and its end, for the destructor. stop_listening only interrupts the session, and
 * listen itself joins the workers and closes the listener.
 */
#include "platform/rpc/server.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <thread>

#include "platform/rpc/endpoint.h"
#include "platform/rpc/pipe_socket.h"

namespace tolmira::rpc {

namespace {

// How long an idle thread waits before it looks again; a stop ends it at once.
constexpr net::Milliseconds kIdleWait{60000};
// The pause after the system refused a connection for lack of descriptors
// or memory, so that a full table does not spin the threads.
constexpr net::Milliseconds kResourcePause{100};

// Waits on the interrupter's descriptor instead of sleeping, so a stop cuts the pause short; the
// poll result is not needed.
void pause_unless_stopped(const net::Interrupter& stop, net::Milliseconds pause) {
  pollfd signal = {stop.native(), POLLIN, 0};
  ::poll(&signal, 1, static_cast<int>(pause.count()));
}

}  // namespace

struct Server::Session {
  net::Interrupter stop;
};

Server::Server(AccessPolicy policy) : policy_(policy) {}

Server::~Server() {
  std::unique_lock lock(mutex_);
  // Interrupting first makes a running listen return, which clears session_ and notifies. Only
  // after that is the listener, which the workers use, destroyed.
  if (session_ != nullptr) session_->stop.interrupt();
  session_changed_.wait(lock, [this] { return session_ == nullptr; });
  listener_.reset();
}

RPC_STATUS Server::use_protseq_endpoint(std::string_view protocol, unsigned max_calls, std::string_view endpoint) {
  const RPC_STATUS checked = check_binding_parts(protocol, "", endpoint);
  if (checked != RPC_S_OK) return checked;
  if (max_calls == 0) return RPC_S_INVALID_ARG;
  std::lock_guard lock(mutex_);
  // A server has one endpoint: the same name again is accepted without reopening anything.
  if (!endpoint_.empty()) return endpoint == endpoint_ ? RPC_S_OK : RPC_S_DUPLICATE_ENDPOINT;
  const auto path = *pipe_socket_path(endpoint);
  const RPC_STATUS opened = PipeListener::open(path, policy_.service_gid, listener_);
  if (opened != RPC_S_OK) return opened;
  endpoint_ = endpoint;
  socket_path_ = path;
  endpoint_max_calls_ = max_calls;
  return RPC_S_OK;
}

RPC_STATUS Server::register_interface(InterfaceRegistration registration) {
  std::lock_guard lock(mutex_);
  for (const auto& present : interfaces_) {
    if (present->id == registration.id) return RPC_S_ALREADY_REGISTERED;
  }
  // Registrations are stored as shared_ptr to const, so find can hand one out that stays alive
  // after unregister_interface erases it.
  interfaces_.push_back(std::make_shared<const InterfaceRegistration>(std::move(registration)));
  return RPC_S_OK;
}

RPC_STATUS Server::unregister_interface(const InterfaceId& id) {
  std::lock_guard lock(mutex_);
  const auto found =
      std::find_if(interfaces_.begin(), interfaces_.end(), [&id](const auto& present) { return present->id == id; });
  if (found == interfaces_.end()) return RPC_S_UNKNOWN_IF;
  interfaces_.erase(found);
  return RPC_S_OK;
}

std::shared_ptr<const InterfaceRegistration> Server::find(const InterfaceId& id) const {
  std::lock_guard lock(mutex_);
  for (const auto& present : interfaces_) {
    // Lookup matches with serves, not with the exact equality that register_interface uses, and
    // the first registration that serves wins.
    if (serves(present->id, id)) return present;
  }
  return nullptr;
}

RPC_STATUS Server::listen(unsigned min_calls, unsigned max_calls) {
  Session session;
  unsigned threads = 0;
  {
    std::lock_guard lock(mutex_);
    if (endpoint_.empty()) return RPC_S_NO_PROTSEQS_REGISTERED;
    if (session_ != nullptr) return RPC_S_ALREADY_LISTENING;
    if (min_calls == 0 || max_calls < min_calls) return RPC_S_INVALID_ARG;
    // A previous listen closed the listener on its way out, so a new session opens the socket
    // again here.
    if (!listener_) {
      const RPC_STATUS opened = PipeListener::open(socket_path_, policy_.service_gid, listener_);
      if (opened != RPC_S_OK) return opened;
    }
    // min_calls only takes part in the check above. For example, listen(1, 20) on an endpoint
    // opened with max_calls 3 starts 3 workers.
    threads = std::min(max_calls, endpoint_max_calls_);
    session_ = &session;
  }
  session_changed_.notify_all();
  {
    std::vector<std::jthread> workers;
    workers.reserve(threads);
    // The jthreads are joined when workers leaves this block, so the block ends only after every
    // serve loop has returned on the stop.
    for (unsigned i = 0; i < threads; ++i) workers.emplace_back([this, &session] { serve(session); });
  }
  std::lock_guard lock(mutex_);
  // Connections still queued are refused with the socket.
  listener_.reset();
  session_ = nullptr;
  session_changed_.notify_all();
  return RPC_S_OK;
}

RPC_STATUS Server::stop_listening() {
  std::lock_guard lock(mutex_);
  if (session_ == nullptr) return RPC_S_NOT_LISTENING;
  session_->stop.interrupt();
  return RPC_S_OK;
}

void Server::wait_listening() const {
  std::unique_lock lock(mutex_);
  session_changed_.wait(lock, [this] { return session_ != nullptr; });
}

void Server::serve(Session& session) {
  // The listener stays while a session runs: the destructor waits for it.
  const net::Socket& listening = listener_->socket();
  for (;;) {
    const net::IoResult ready = net::wait_readable(listening, kIdleWait, &session.stop);
    if (ready.status == net::IoStatus::interrupted) return;
    // A time-out of the idle wait, or a failed wait, goes back to waiting.
    if (!ready.ok()) continue;
    // The listener is non-blocking, so when several threads wake for one connection, the losers
    // get an error here instead of hanging.
    const int fd = ::accept4(listening.native(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      // Another thread took the connection, or the caller gave up meanwhile.
      if (net::lacks_resources(errno)) pause_unless_stopped(session.stop, kResourcePause);
      continue;
    }
    // A thread answers one connection before it accepts again, which limits the calls running at
    // once to the number of threads.
    answer(net::Socket(fd), session.stop);
  }
}

void Server::answer(net::Socket socket, const net::Interrupter& stop) {
  std::uint8_t head[kFrameHeaderSize];
  if (!net::receive_exactly(socket, head, kRequestTimeout, &stop).ok()) return;
  const DecodedHeader decoded = decode_header(head);
  Bytes answer_frame;
  // A bad header is answered without reading any body, with an empty interface and operation 0.
  if (decoded.error != FrameError::none || decoded.header.kind != FrameKind::request) {
    answer_frame = encode_fault({}, 0, RPC_S_PROTOCOL_ERROR);
  } else {
    Bytes body(decoded.header.body_length);
    // A truncated body, a time-out or a stop ends the connection without an answer.
    if (!net::receive_exactly(socket, body, kRequestTimeout, &stop).ok()) return;
    // Credentials are checked only after the whole request has arrived, so a refused caller still
    // gets its fault reply.
    const auto caller = peer_credentials(socket.native());
    if (!caller || !peer_allowed(*caller, policy_)) {
      answer_frame = encode_fault(decoded.header.interface, decoded.header.operation, RPC_S_ACCESS_DENIED);
    } else {
      answer_frame = handle(decoded.header, body, {*caller, policy_});
    }
  }
  // No interrupter is passed here, so a stop does not cut off the reply to a call that has already
  // been handled.
  net::send_all(socket, answer_frame, kRequestTimeout, nullptr);
}

Bytes Server::handle(const FrameHeader& request, std::span<const std::uint8_t> body, const CallContext& context) {
  const auto fault = [&request](RPC_STATUS status) {
    return encode_fault(request.interface, request.operation, status);
  };
  const auto registration = find(request.interface);
  if (!registration) return fault(RPC_S_UNKNOWN_IF);
  if (request.operation >= registration->operation_count) return fault(RPC_S_PROCNUM_OUT_OF_RANGE);
  DispatchResult result;
  try {
    // registration is a shared_ptr, so the dispatch routine stays alive even if the interface is
    // unregistered meanwhile.
    result = registration->dispatch(request.operation, body, context);
  } catch (const std::bad_alloc&) {
    return fault(RPC_S_OUT_OF_MEMORY);
  } catch (...) {
    return fault(RPC_S_CALL_FAILED);
  }
  if (result.status != RPC_S_OK) return fault(result.status);
  if (result.reply.size() > kMaxFrameBody) return fault(RPC_S_CALL_FAILED);
  return encode_frame(FrameKind::reply, request.interface, request.operation, result.reply);
}

}  // namespace tolmira::rpc
