// The FTP server of the MASTER repository as scripts/run.sh runs it (vsftpd
// with the configuration of scripts/lib/ftp_server.sh) against strangers on
// the terminals' network: connections that never log in do not shut the
// terminals out, and a flood of refused uploads does not stop its log. The
// loopback addresses 127.x.y.z stand for the machines of the network; the
// real curl stands for a terminal's FTP client.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/address.h"
#include "platform/net/socket/socket.h"
#include "platform/net/socket/tcp.h"
#include "platform/text/text.h"
#include "testing/agent/repository_ftp_server.h"
#include "testing/process/command_run.h"
#include "testing/process/eventually.h"
#include "testing/temp_root.h"

namespace {

namespace fs = std::filesystem;
namespace net = tolmira::net;
using namespace std::chrono_literals;

// The bounds that scripts/lib/ftp_server.sh gives vsftpd: connections from
// one address, the time a connection may stay without a command (before a
// login too), the size of a file (vsftpd's log included), whose log is set
// aside past half of it.
constexpr int kConnectionsPerAddress = 3;
constexpr auto kIdleTime = 30s;
constexpr std::uintmax_t kFileLimitBytes = 4096 * 1024;

std::uintmax_t SizeOf(const fs::path& path) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  return error ? 0 : size;
}

std::string FileText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The FTP control connection of a client at `source` (host order), read
// line by line.
class ControlConnection {
 public:
  ControlConnection(std::uint32_t source, std::uint16_t port) : socket_(net::make_tcp_socket()) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(source);
    connected_ = socket_.valid() &&
                 ::bind(socket_.native(), reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 &&
                 net::connect_tcp(socket_, net::kLoopback, port, 30s, nullptr).ok();
  }

  bool connected() const { return connected_; }

  // The next line the server sent, without its line end; empty once the
  // server has closed the connection or nothing came within the time.
  std::string ReadLine(std::chrono::milliseconds wait = 30s) {
    for (;;) {
      if (const std::size_t end = buffered_.find("\r\n"); end != std::string::npos) {
        std::string line = buffered_.substr(0, end);
        buffered_.erase(0, end + 2);
        return line;
      }
      std::uint8_t bytes[4096];
      const net::IoResult got = net::receive_some(socket_, bytes, wait, nullptr);
      if (!got.ok()) return {};
      buffered_.append(reinterpret_cast<const char*>(bytes), got.bytes);
    }
  }

  bool Send(const std::string& text) {
    return net::send_all(socket_, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, 30s, nullptr)
        .ok();
  }

  // Sends a command and returns the reply's line.
  std::string Command(const std::string& command) { return Send(command + "\r\n") ? ReadLine() : std::string(); }

 private:
  net::Socket socket_;
  bool connected_ = false;
  std::string buffered_;
};

class RepositoryFtpServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string missing = RepositoryFtpServer::Missing(); !missing.empty()) GTEST_SKIP() << missing;
    share_ = root_.path() / "shares" / "MASTER";
    fs::create_directories(share_ / "pkg");
    std::ofstream(share_ / "pkg" / "app.bin") << "the package's file\n";
    fs::permissions(share_ / "pkg" / "app.bin", fs::perms::owner_read | fs::perms::owner_write |
                                                    fs::perms::group_read | fs::perms::others_read);
    server_ = std::make_unique<RepositoryFtpServer>(root_.path(), share_);
    ASSERT_TRUE(server_->Started()) << server_->Log();
  }

  void TearDown() override { server_.reset(); }

  std::uint16_t Port() const {
    const std::wstring address = server_->Address();
    return static_cast<std::uint16_t>(std::stoi(address.substr(address.rfind(L':') + 1)));
  }

  std::string Url(const std::string& path) const {
    return "ftp://" + tolmira::text::narrow(server_->Address()) + "/" + path;
  }

  std::string Login() const { return "anonymous:" + tolmira::text::narrow(server_->Password()); }

  // A terminal fetches a package's file (SF) and sends a report (GF) with
  // the real FTP client; what went wrong, or empty.
  std::string TerminalFetchesAndSends(const std::string& report) {
    const fs::path fetched = root_.path() / "fetched.bin";
    const tolmira::testing::CommandOutcome fetch =
        tolmira::testing::run_command("/usr/bin/curl", {"-sS", "--user", Login(), "-o", fetched.string(), Url("pkg/app.bin")});
    if (fetch.status != 0) return "the fetch failed: " + fetch.output;
    if (FileText(fetched) != "the package's file\n") return "the fetched file differs: " + FileText(fetched);
    const fs::path sent = root_.path() / "report.txt";
    std::ofstream(sent) << "System Information report for term1\n";
    const tolmira::testing::CommandOutcome send = tolmira::testing::run_command(
        "/usr/bin/curl", {"-sS", "--user", Login(), "-T", sent.string(), Url("diagnostics/" + report)});
    if (send.status != 0) return "the report was refused: " + send.output;
    return {};
  }

  fs::path LogFile() const { return root_.path() / "ftp" / "vsftpd.log"; }

  tolmira::testing::TempRoot root_;
  fs::path share_;
  std::unique_ptr<RepositoryFtpServer> server_;
};

// 2,100 connections that never log in, 50 from each of 42 addresses, as a
// stranger opens them again and again: the server keeps a few of each
// address, a terminal still fetches its file and sends its report, and the
// connections it kept are closed once they have been idle for the short time
// a client has to log in.
TEST_F(RepositoryFtpServerTest, ATerminalIsServedWhileStrangersHoldConnectionsThatNeverLogIn) {
  constexpr int kAddresses = 42;
  constexpr int kConnectionsEach = 50;
  rlimit files{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
  ASSERT_GE(files.rlim_max, rlim_t{kAddresses * kConnectionsEach + 256}) << "too few descriptors to hold them";
  files.rlim_cur = files.rlim_max;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &files), 0);

  std::vector<std::unique_ptr<ControlConnection>> held;
  std::map<std::uint32_t, int> greeted;
  int refused = 0;
  for (int address = 0; address < kAddresses; ++address) {
    const std::uint32_t source = (127u << 24) | (10u << 16) | (static_cast<std::uint32_t>(address) << 8) | 1u;
    // The connections of one address come together, as a stranger opens them.
    std::vector<std::unique_ptr<ControlConnection>> opened;
    for (int connection = 0; connection < kConnectionsEach; ++connection) {
      opened.push_back(std::make_unique<ControlConnection>(source, Port()));
      ASSERT_TRUE(opened.back()->connected()) << net::ipv4_text(source) << " #" << connection;
    }
    for (auto& stranger : opened) {
      const std::string greeting = stranger->ReadLine();
      if (greeting.starts_with("220")) {
        ++greeted[source];
        held.push_back(std::move(stranger));
      } else {
        EXPECT_TRUE(greeting.starts_with("421")) << greeting;
        ++refused;
      }
    }
  }
  for (const auto& [source, count] : greeted) EXPECT_LE(count, kConnectionsPerAddress) << net::ipv4_text(source);
  EXPECT_EQ(refused + static_cast<int>(held.size()), kAddresses * kConnectionsEach);

  EXPECT_EQ(TerminalFetchesAndSends("1.txt"), "") << server_->Log();

  // What a stranger keeps without a login is closed after the idle time.
  const auto closedBy = std::chrono::steady_clock::now() + kIdleTime + 30s;
  for (auto& stranger : held) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(closedBy - std::chrono::steady_clock::now());
    const std::string last = stranger->ReadLine(std::max(left, 1ms));
    EXPECT_EQ(last, "421 Timeout.");
    EXPECT_EQ(stranger->ReadLine(1s), "") << "closed after its time out";
    if (HasFailure()) break;
  }
}

// One logged-in session asks for 40,000 uploads that the server refuses,
// each a line of the server's log; the log is set aside while the server
// runs, so that the terminal's next accepted upload is still logged, and
// neither the log nor what was set aside outgrows the bound on a file.
TEST_F(RepositoryFtpServerTest, TheLogStillRecordsAnAcceptedUploadAfter40000RefusedOnes) {
  constexpr int kRefusedUploads = 40000;
  ControlConnection flood(net::kLoopback, Port());
  ASSERT_TRUE(flood.connected());
  ASSERT_TRUE(flood.ReadLine().starts_with("220"));
  ASSERT_TRUE(flood.Command("USER anonymous").starts_with("331"));
  ASSERT_TRUE(flood.Command("PASS " + tolmira::text::narrow(server_->Password())).starts_with("230"));
  // The share's top is not writable by the FTP login: each upload is
  // refused. The requests go out while the replies are read.
  std::jthread requests([&flood] {
    for (int upload = 0; upload < kRefusedUploads; ++upload) {
      if (!flood.Send("PASV\r\nSTOR /refused-" + std::to_string(upload) + ".txt\r\n")) return;
    }
  });
  int refused = 0;
  for (int reply = 0; reply < 2 * kRefusedUploads; ++reply) {
    const std::string line = flood.ReadLine();
    if (line.empty()) break;
    refused += line.starts_with("553");
  }
  requests.join();
  ASSERT_EQ(refused, kRefusedUploads);
  EXPECT_TRUE(flood.Command("QUIT").starts_with("221"));

  // The flood's lines past half the bound are set aside while the server runs.
  EXPECT_TRUE(tolmira::testing::Eventually([&] { return SizeOf(LogFile()) <= kFileLimitBytes / 2; }, 30s, 50ms))
      << SizeOf(LogFile());
  ASSERT_EQ(TerminalFetchesAndSends("accepted.txt"), "") << server_->Log().substr(0, 4096);
  const fs::path setAside = fs::path(LogFile()).concat(".1");
  EXPECT_TRUE(tolmira::testing::Eventually(
      [&] {
        return (FileText(setAside) + FileText(LogFile())).find("OK UPLOAD: Client \"127.0.0.1\", \"/diagnostics/accepted.txt\"") !=
               std::string::npos;
      },
      30s, 50ms))
      << FileText(LogFile()).substr(0, 4096);

  // The logs hold the terminals' password: for root alone.
  for (const fs::path& log : {LogFile(), setAside}) {
    ASSERT_TRUE(fs::exists(log)) << log;
    EXPECT_LE(SizeOf(log), kFileLimitBytes) << log;
    struct stat status {};
    ASSERT_EQ(::stat(log.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 0u) << log;
    EXPECT_EQ(status.st_mode & 07777, 0600u) << log;
  }
}

}  // namespace
