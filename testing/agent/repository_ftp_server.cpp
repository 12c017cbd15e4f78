/*
 * Runs the repository's vsftpd for a test through the shell script's own functions. The
 * constructor makes the share reachable, then for up to five attempts picks a free port, runs the
 * script's configure function for it and starts the server, retrying only when vsftpd ends at
 * once. setupOutput_ gathers what configuration and starts printed, so that Log can show it before
 * vsftpd's logs. Configure, StartServer, Address and Password share port_ and root_.
 */
#include "testing/agent/repository_ftp_server.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/net/address.h"
#include "platform/net/socket/tcp.h"
#include "platform/text/text.h"
#include "testing/agent/ftp_server_peer.h"
#include "testing/private_mounts.h"
#include "testing/process/eventually.h"

namespace fs = std::filesystem;
namespace net = tolmira::net;

namespace {

constexpr auto kScriptWait = std::chrono::seconds(30);
constexpr auto kStartWait = std::chrono::seconds(20);
constexpr int kStartAttempts = 5;

// A port that no listener of this machine holds now.
std::uint16_t FreePort() {
  // The probe closes when it goes out of scope, so the port is only likely to stay free; 0 means
  // the listener could not be made, and the constructor then gives up.
  const net::TcpListener probe(net::kAnyAddress, 0, 1);
  return probe.valid() ? probe.port() : 0;
}

// Folders the "ftp" account passes through on its way to the share.
void MakeReachable(const fs::path& root, const fs::path& share) {
  // Walks from the share up through its parents until the root; for root /t and share /t/a/b it
  // sets /t/a/b, /t/a and /t.
  for (fs::path folder = share; !folder.empty(); folder = folder.parent_path()) {
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    if (folder == root) break;
  }
}

bool Accepts(std::uint16_t port) {
  const net::Socket socket = net::make_tcp_socket();
  // True only when a connection to the port succeeds within 500 ms.
  return socket.valid() &&
         net::connect_tcp(socket, net::kLoopback, port, std::chrono::milliseconds(500), nullptr).ok();
}

std::string FileText(const fs::path& path) {
  // A file that cannot be opened yields an empty string, so a missing log adds nothing.
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

std::string RepositoryFtpServer::Missing() {
  if (!FtpServerAvailable()) return "no vsftpd or no \"ftp\" account on this machine";
  if (::geteuid() != 0) return "vsftpd needs root";
  return tolmira::testing::TakePrivateMounts();
}

RepositoryFtpServer::RepositoryFtpServer(const fs::path& root, const fs::path& share) : root_(root) {
  fs::create_directories(share);
  MakeReachable(root, share);
  // The port was free when it was chosen, but another socket of the machine
  // may take it before vsftpd binds it: vsftpd then ends at once, and starts
  // again on another port.
  for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
    port_ = FreePort();
    // A zero port or a failed configuration ends construction with started_ false.
    if (port_ == 0 || !Configure(share)) return;
    const Start start = StartServer();
    started_ = start == Start::accepts;
    // Only an immediate end retries; accepting or staying silent ends the loop. After five
    // immediate ends, started_ is false and the log holds five such lines.
    if (start != Start::ended) return;
    setupOutput_ += "vsftpd ended at once on port " + std::to_string(port_) + "\n";
  }
}

bool RepositoryFtpServer::Configure(const fs::path& share) {
  // The script path becomes $0 and the root and share $1 and $2; standard error is merged into the
  // output.
  tolmira::testing::ChildProcess setup({"/bin/bash", "-c", "source \"$0\" && tolmira_ftp_configure \"$1\" \"$2\"",
                                        TOLMIRA_FTP_SERVER_SCRIPT, root_.string(), share.string()},
                                       {"TOLMIRA_FTP_PORT=" + std::to_string(port_)}, {.error_to_output = true});
  setup.close_input();
  // If reading does not finish in time, this text is appended instead.
  setupOutput_ += setup.read_to_end(kScriptWait).value_or("the configuration did not end\n");
  const std::optional<int> status = setup.wait(kScriptWait);
  // False when the wait times out or the script exits with a nonzero code.
  return status && tolmira::testing::exit_code(*status) == 0;
}

RepositoryFtpServer::Start RepositoryFtpServer::StartServer() {
  try {
    // The shell becomes vsftpd, as in the script's tolmira_ftp_start.
    server_ = std::make_unique<tolmira::testing::ChildProcess>(std::vector<std::string>{
        "/bin/bash", "-c", "source \"$0\" && tolmira_ftp_exec \"$1\"", TOLMIRA_FTP_SERVER_SCRIPT, root_.string()});
  } catch (const std::runtime_error& error) {
    setupOutput_ += error.what();
    // Silent rather than ended, so the constructor does not retry after a launch failure.
    return Start::silent;
  }
  bool ended = false;
  const bool accepts = tolmira::testing::Eventually(
      [&] {
        // A zero wait only polls for exit; checking it first tells a server that ended apart from
        // a slow one.
        ended = server_->wait(std::chrono::milliseconds(0)).has_value();
        return ended || Accepts(port_);
      },
      kStartWait, std::chrono::milliseconds(50));
  // Ended wins over accepts, since an exit also makes the polled condition true; Eventually polls
  // every 50 ms for up to 20 seconds.
  return ended ? Start::ended : accepts ? Start::accepts : Start::silent;
}

std::wstring RepositoryFtpServer::Address() const { return L"127.0.0.1:" + std::to_wstring(port_); }

std::wstring RepositoryFtpServer::Password() const {
  // Only the first line is read; a missing file gives an empty password.
  std::ifstream file(root_ / "ftp" / "passwords");
  std::string line;
  std::getline(file, line);
  return tolmira::text::widen(line);
}

std::string RepositoryFtpServer::Log() const {
  return setupOutput_ + FileText(root_ / "ftp" / "vsftpd.log.1") + FileText(root_ / "ftp" / "vsftpd.log");
}
