#pragma once
// The PostgreSQL test server, reached from inside a network namespace: a
// listener on the namespace's loopback at the server's port, each of whose
// connections is joined to one of its own to the server outside. A proxy
// run inside the namespace then opens its database connections by the
// address the test database names, as it would beside the server.
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/net/socket/socket.h"
#include "platform/net/socket/tcp.h"
#include "testing/db/db_fixture.h"
#include "testing/netns/network_namespace.h"

namespace dhcp_test {

class DatabasePortRelay {
 public:
  // Throws std::runtime_error when the port cannot be listened to inside.
  DatabasePortRelay(const tolmira::net::testing::NetworkNamespace& netns, std::uint16_t port);
  ~DatabasePortRelay();
  DatabasePortRelay(const DatabasePortRelay&) = delete;
  DatabasePortRelay& operator=(const DatabasePortRelay&) = delete;

 private:
  void Accept();
  // Carries the bytes of one connection both ways until either side ends it.
  void Carry(tolmira::net::Socket inside, tolmira::net::Socket outside) const;

  const std::uint16_t port_;
  std::unique_ptr<tolmira::net::TcpListener> listener_;
  tolmira::net::Interrupter stop_;
  std::mutex mutex_;                 // guards carriers_
  std::list<std::thread> carriers_;  // one a connection
  std::thread acceptor_;
};

// The TCP port of the test database's server (PostgreSQL).
std::uint16_t ServerPort(const tolmira::testing::TestDatabase& database);

}  // namespace dhcp_test
