#include "terminal/agent/agent_server.h"

#include <atomic>
#include <chrono>
#include <list>
#include <memory>
#include <thread>

#include "platform/net/address.h"
#include "terminal/agent/agent_session.h"

namespace net = tolmira::net;

namespace {

constexpr int kBacklog = 16;
constexpr net::Milliseconds kAcceptWait{std::chrono::hours(24)};

struct SessionThread {
  std::thread thread;
  std::shared_ptr<std::atomic<bool>> done;
};

void JoinFinished(std::list<SessionThread>& sessions) {
  for (auto it = sessions.begin(); it != sessions.end();) {
    if (*it->done) {
      it->thread.join();
      it = sessions.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace

AgentServer::AgentServer(const AgentOptions& options)
    : m_options(options), m_disk(options.root), m_listener(options.address, options.port, kBacklog) {}

void AgentServer::Run() {
  const AgentContext context{m_options, m_disk};
  std::list<SessionThread> sessions;
  std::list<SessionThread> refusals;
  for (;;) {
    net::Connection connection = m_listener.accept(kAcceptWait, &m_stop);
    JoinFinished(sessions);
    JoinFinished(refusals);
    if (connection.result.status == net::IoStatus::interrupted) break;
    if (!connection.result.ok()) continue;
    // A connection from an address that is not allowed is refused on a
    // thread of a pool of its own, so that it never holds one of the
    // sessions the allowed servers need; beyond the pool it is closed.
    const bool allowed = ServerAllowed(m_options, connection.peer);
    std::list<SessionThread>& pool = allowed ? sessions : refusals;
    if (pool.size() >= kMaxAgentSessions) continue;
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([this, &context, allowed, done, socket = std::move(connection.socket)]() mutable {
      if (allowed) {
        if (ServeAgentConnection(std::move(socket), context, m_stop)) {
          m_restart = true;
          m_stop.interrupt();
        }
      } else {
        RefuseAgentConnection(std::move(socket), m_options, m_stop);
      }
      *done = true;
    });
    pool.push_back({std::move(thread), std::move(done)});
  }
  for (auto* pool : {&sessions, &refusals}) {
    for (SessionThread& session : *pool) session.thread.join();
  }
}
