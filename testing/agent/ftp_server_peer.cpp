/*
 * Runs an inetd-style FTP server for one test. The constructor makes a temporary folder holding an
 * anonymous root, a "pub" folder owned by the ftp account and a vsftpd configuration. It then
 * starts a thread that accepts loopback connections and launches one vsftpd child per connection,
 * with the connection as that child's descriptor. The destructor interrupts the accept through
 * m_stop, joins the thread, releases the sessions and removes the folder.
 */
#include "testing/agent/ftp_server_peer.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "platform/net/address.h"

namespace fs = std::filesystem;
namespace net = tolmira::net;

namespace {

constexpr const char* kServer = "/usr/sbin/vsftpd";
constexpr const char* kAnonymousUser = "ftp";
// Each accept waits at most this long; on a timeout, an interrupt or any other failure the thread
// returns and takes no further connections.
constexpr net::Milliseconds kAcceptWait{std::chrono::minutes(5)};

// mkdtemp replaces the XXXXXX in place, hence pattern.data(); on failure the path is empty and the
// destructor skips removal. The 755 permissions let other accounts such as ftp pass through.
fs::path MakeReachableFolder() {
  std::string pattern = (fs::temp_directory_path() / "tolmira-ftp-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return {};
  fs::permissions(pattern, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  return pattern;
}

}  // namespace

bool FtpServerAvailable() { return access(kServer, X_OK) == 0 && getpwnam(kAnonymousUser) != nullptr; }

FtpServerPeer::FtpServerPeer()
    : m_folder(MakeReachableFolder()),
      m_root(m_folder / "root"),
      m_config(m_folder / "vsftpd.conf"),
      m_listener(net::kLoopback, 0, 4) {
  // The anonymous root may not be writable by the anonymous user; its
  // folder "pub" is.
  fs::create_directories(Pub());
  fs::permissions(m_root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  if (const passwd* user = getpwnam(kAnonymousUser)) {
    // chown needs privilege; a failure is reported as a test failure but construction goes on.
    if (chown(Pub().c_str(), user->pw_uid, user->pw_gid) != 0) ADD_FAILURE() << "cannot hand pub to ftp";
  }
  // listen=NO makes vsftpd serve the connection it is handed instead of listening itself, and
  // anon_root points it at m_root.
  std::ofstream(m_config) << "listen=NO\nlisten_ipv6=NO\nanonymous_enable=YES\nlocal_enable=NO\n"
                             "write_enable=YES\nanon_upload_enable=YES\nanon_other_write_enable=YES\n"
                             "anon_mkdir_write_enable=YES\nno_anon_password=YES\nseccomp_sandbox=NO\n"
                             "xferlog_enable=NO\npasv_enable=YES\nanon_root="
                          << m_root.string() << "\n";
  m_thread = std::thread([this] {
    for (;;) {
      net::Connection connection = m_listener.accept(kAcceptWait, &m_stop);
      if (!connection.result.ok()) return;
      // The server reads its connection with blocking calls.
      const int fd = connection.socket.native();
      // Clearing O_NONBLOCK keeps the child's reads from failing with EAGAIN when no data has
      // arrived yet.
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      try {
        // Only this thread appends to m_sessions until the destructor has joined it, so the vector
        // needs no lock.
        m_sessions.push_back(std::make_unique<tolmira::testing::ChildProcess>(
            std::vector<std::string>{kServer, m_config.string()}, std::vector<std::string>{},
            tolmira::testing::ChildStreams{.descriptor = fd}));
      } catch (const std::runtime_error& error) {
        ADD_FAILURE() << error.what();
      }
    }
  });
}

FtpServerPeer::~FtpServerPeer() {
  m_stop.interrupt();
  m_thread.join();
  // Sessions are released only after the join, because the thread could still be appending.
  m_sessions.clear();
  std::error_code error;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  if (!m_folder.empty()) fs::remove_all(m_folder, error);
}

std::string FtpServerPeer::Address() const { return "127.0.0.1:" + std::to_string(m_listener.port()); }
