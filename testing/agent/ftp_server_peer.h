#pragma once
// An FTP server on loopback for one test: vsftpd serving each accepted
// connection (its inetd mode), anonymous logins, and a folder "pub" that
// anyone may read and write.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/socket/socket.h"
#include "platform/net/socket/tcp.h"
#include "testing/process/child_process.h"

class FtpServerPeer {
 public:
  // The server's files live in a new folder of the system's temporary
  // folder that the anonymous user can reach; it is removed at the end.
  FtpServerPeer();
  ~FtpServerPeer();
  FtpServerPeer(const FtpServerPeer&) = delete;
  FtpServerPeer& operator=(const FtpServerPeer&) = delete;

  // "127.0.0.1:PORT", as the server's name in a transfer request.
  std::string Address() const;
  // The folder "pub" of the server.
  std::filesystem::path Pub() const { return m_root / "pub"; }

 private:
  std::filesystem::path m_folder;
  std::filesystem::path m_root;
  std::filesystem::path m_config;
  tolmira::net::TcpListener m_listener;
  tolmira::net::Interrupter m_stop;
  // One server per connection, as inetd starts it.
  std::vector<std::unique_ptr<tolmira::testing::ChildProcess>> m_sessions;
  std::thread m_thread;
};

// Whether this machine has the FTP server the peer runs.
bool FtpServerAvailable();
