/*
 * Runs a real vsftpd for tests, one process per connection. The constructor builds a temporary
 * folder holding an anonymous root with a writable pub and a config file. A thread then accepts
 * loopback connections and spawns vsftpd with each socket as its stdin and stdout. The destructor
 * interrupts the accept, joins the thread, terminates and reaps each spawned session, and removes
 * the folder. FtpServerAvailable checks that the binary and the ftp user exist.
 */
#include "services/ipclient/tests/ftp_server_peer.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "platform/net/address.h"

extern char** environ;

namespace fs = std::filesystem;
namespace net = tolmira::net;

namespace {

constexpr const char* kServer = "/usr/sbin/vsftpd";
constexpr const char* kAnonymousUser = "ftp";
constexpr net::Milliseconds kAcceptWait{std::chrono::minutes(5)};

// mkdtemp makes the folder with owner-only access; granting read and search to group and others
// lets the ftp user reach the root inside it. On failure the empty path makes the destructor skip
// removal.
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
  // Anonymous uploads and mkdir work in pub only because pub belongs to the ftp user.
  if (const passwd* user = getpwnam(kAnonymousUser)) {
    if (chown(Pub().c_str(), user->pw_uid, user->pw_gid) != 0) ADD_FAILURE() << "cannot hand pub to ftp";
  }
  std::ofstream(m_config) << "listen=NO\nlisten_ipv6=NO\nanonymous_enable=YES\nlocal_enable=NO\n"
                             "write_enable=YES\nanon_upload_enable=YES\nanon_other_write_enable=YES\n"
                             "anon_mkdir_write_enable=YES\nno_anon_password=YES\nseccomp_sandbox=NO\n"
                             "xferlog_enable=NO\npasv_enable=YES\nanon_root="
                          << m_root.string() << "\n";
  m_thread = std::thread([this] {
    for (;;) {
      // The destructor ends a blocked accept through m_stop. Any failed accept, whether from that
      // interrupt or from the five-minute wait, ends the loop.
      net::Connection connection = m_listener.accept(kAcceptWait, &m_stop);
      if (!connection.result.ok()) return;
      // The server reads its connection with blocking calls.
      const int fd = connection.socket.native();
      // Starting from F_GETFL keeps the socket's other status flags and clears only O_NONBLOCK.
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_adddup2(&actions, connection.socket.native(), STDIN_FILENO);
      posix_spawn_file_actions_adddup2(&actions, connection.socket.native(), STDOUT_FILENO);
      const std::string config = m_config.string();
      char* argv[] = {const_cast<char*>(kServer), const_cast<char*>(config.c_str()), nullptr};
      pid_t pid = -1;
      // Only sessions that were spawned successfully are recorded for the destructor.
      if (posix_spawn(&pid, kServer, &actions, nullptr, argv, environ) == 0) m_sessions.push_back(pid);
      posix_spawn_file_actions_destroy(&actions);
    }
  });
}

FtpServerPeer::~FtpServerPeer() {
  m_stop.interrupt();
  m_thread.join();
  // Each session gets SIGTERM and then a blocking waitpid, so none is left unreaped after the peer
  // is gone.
  for (pid_t pid : m_sessions) {
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
  }
  std::error_code error;
  if (!m_folder.empty()) fs::remove_all(m_folder, error);
}

std::string FtpServerPeer::Address() const { return "127.0.0.1:" + std::to_string(m_listener.port()); }
