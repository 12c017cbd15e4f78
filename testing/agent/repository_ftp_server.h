#pragma once
// The FTP server that scripts/run.sh runs for the MASTER repository, for
// one test: vsftpd with the configuration that scripts/lib/ftp_server.sh
// writes into ROOT/ftp, serving the share, on a free port of every local
// address, started by the script's own function; stopped when the object
// goes. The bounded file system that the script mounts on the share's
// diagnostics/ lives in the test program's own mount namespace.

#include <filesystem>
#include <memory>
#include <string>

#include "testing/process/child_process.h"

class RepositoryFtpServer {
 public:
  // Why the server cannot run here (no vsftpd or no "ftp" account, not
  // root, which vsftpd needs, or no mount namespace of the test's own for
  // the reports' file system), or empty. Takes the test program that
  // namespace.
  static std::string Missing();

  // Configures the server with the script's own function and starts it.
  // The root and the share are made reachable by the "ftp" account.
  RepositoryFtpServer(const std::filesystem::path& root, const std::filesystem::path& share);
  RepositoryFtpServer(const RepositoryFtpServer&) = delete;
  RepositoryFtpServer& operator=(const RepositoryFtpServer&) = delete;

  // Whether it configured and accepts connections; otherwise Log() says why.
  bool Started() const { return started_; }
  // "127.0.0.1:PORT", as the MASTER row names its FTP server.
  std::wstring Address() const;
  // The password of its anonymous login, as the script made it.
  std::wstring Password() const;
  // What the configuration printed, then vsftpd's log of sessions and
  // transfers (what was set aside of it first).
  std::string Log() const;

 private:
  enum class Start { accepts, ended, silent };

  // Writes the configuration for port_: whether the script succeeded.
  bool Configure(const std::filesystem::path& share);
  // Starts vsftpd and waits until it accepts connections or ends.
  Start StartServer();

  std::filesystem::path root_;
  std::uint16_t port_ = 0;
  std::string setupOutput_;
  std::unique_ptr<tolmira::testing::ChildProcess> server_;
  bool started_ = false;
};
