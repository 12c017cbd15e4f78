#pragma once
// The agent's TCP service: accepts server connections and serves each on a
// thread of its own until stopped, at most kMaxAgentSessions at once. A
// connection from an address that is not allowed takes no session: a pool
// of as many threads refuses it, and closes it at once when that is full.

#include <atomic>
#include <cstddef>
#include <string>

#include "platform/net/socket/socket.h"
#include "platform/net/socket/tcp.h"
#include "terminal/agent/handlers/agent_handlers.h"

// Far more servers than ever talk to one terminal at once; a connection
// beyond them is closed at once, so that no peer can make the agent start
// a thread per connection.
inline constexpr std::size_t kMaxAgentSessions = 16;

class AgentServer {
 public:
  explicit AgentServer(const AgentOptions& options);

  // False (with errno in ListenError()) when the port cannot be listened on.
  bool Listening() const { return m_listener.valid(); }
  int ListenError() const { return m_listener.error(); }
  std::uint16_t Port() const { return m_listener.port(); }

  // Serves connections until Stop(), or until a server asks the terminal
  // to restart (which stops the service the same way); returns when every
  // connection's thread has ended.
  void Run();
  // Any thread; ends Run() promptly.
  void Stop() { m_stop.interrupt(); }
  // Whether Run() ended because a server asked the terminal to restart.
  bool RestartRequested() const { return m_restart; }

 private:
  AgentOptions m_options;
  TerminalDisk m_disk;
  tolmira::net::TcpListener m_listener;
  tolmira::net::Interrupter m_stop;
  std::atomic<bool> m_restart{false};
};
