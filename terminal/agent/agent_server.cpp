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
  for (;;) {
    net::Connection connection = m_listener.accept(kAcceptWait, &m_stop);
    JoinFinished(sessions);
    if (connection.result.status == net::IoStatus::interrupted) break;
    if (!connection.result.ok()) continue;
    // A connection from an address that is not allowed is refused here, so
    // that it never holds one of the sessions the allowed servers need.
    if (!ServerAllowed(m_options, connection.peer)) {
      RefuseAgentConnection(std::move(connection.socket), m_options);
      continue;
    }
    if (sessions.size() >= kMaxAgentSessions) continue;
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([this, &context, done, socket = std::move(connection.socket)]() mutable {
      ServeAgentConnection(std::move(socket), context, m_stop);
      *done = true;
    });
    sessions.push_back({std::move(thread), std::move(done)});
  }
  for (SessionThread& session : sessions) session.thread.join();
}
