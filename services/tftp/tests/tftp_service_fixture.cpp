/*
 * Sets up the server each test runs against, and the helpers the tests share. The constructor
 * writes the service's registry settings and fills the served root with the boot image and a small
 * text file, and puts a file outside that root. SetUp then picks a loopback port, passes it
 * through TOLMIRA_TFTP_PORT, starts tftp_service on a thread and waits for its log to say that it
 * serves or that it could not bind. The destructor raises the exit flag, joins that thread and
 * clears the port variable.
 */
#include "services/tftp/tests/tftp_service_fixture.h"

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/service_config_names.h"
#include "platform/net/socket/udp.h"
#include "platform/registry/registry.h"
#include "testing/process/child_process.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's count of the bytes allocated and not freed.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace tftp_test {

std::string Image() {
  std::string bytes(kImageSize, '\0');
  // Each byte is its index times 7 modulo 251, so byte 36 is 252 % 251 = 1; no block size the
  // tests use is a multiple of 251, so a block sent at the wrong offset does not match.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  return bytes;
}

std::string ReadFile(const std::filesystem::path& file) {
  std::ostringstream text;
  text << std::ifstream(file, std::ios::binary).rdbuf();
  return text.str();
}

std::uint16_t FreePort() {
  tolmira::net::UdpSocket probe;
  probe.bind(0x7F000001, 0);
  // The socket closes on return, so the port is free but may be taken before the service binds it;
  // SetUp retries when that happens.
  return probe.port();
}

std::pair<int, std::string> RunShell(const std::string& command) {
  tolmira::testing::ChildProcess process({"/bin/sh", "-c", command + " 2>&1"});
  process.close_input();
  std::string output;
  while (const auto line = process.read_line(std::chrono::seconds(60))) output += *line + "\n";
  const auto status = process.wait(std::chrono::seconds(60));
  // -1 when the wait fails or the shell did not exit normally.
  return {status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1, output};
}

std::size_t HeapBytesInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = ::mallinfo2();
  // Bytes in allocated chunks plus those in blocks the allocator mapped on their own.
  return info.uordblks + info.hblkhd;
#endif
}

bool LimitOpenFiles(std::uint64_t files) {
  const rlimit limit{files, files};
  return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

std::pair<int, std::string> TftpService::ReadWithin3s(std::uint32_t address) const {
  std::filesystem::remove(Out());
  const auto result = RunShell("/usr/bin/curl -sS --max-time 3 --interface 127.0.0." + std::to_string(address) +
                               " -o " + Out().string() + " " + Url("small.txt"));
  return {result.first, result.first == 0 ? ReadFile(Out()) : result.second};
}

TftpService::TftpService() {
  tolmira::registry::Key base;
  base.create(tolmira::registry::HKEY_LOCAL_MACHINE, config_names::kServiceRootKey);
  base.set_dword(config_names::kTftpReportLevelValue, 7);
  tolmira::registry::Key server;
  server.create(base, config_names::kTftpSubkey);
  server.set_string(config_names::kTftpRootPathValue, L"\\\\Server\\Share\\tftp root");
  std::filesystem::create_directories(Root() / "boot");
  std::ofstream(Root() / "boot" / "image.1", std::ios::binary) << Image();
  std::ofstream(Root() / "small.txt", std::ios::binary) << "line1\nline2\r\n";
  // Lies outside the served root, for names that try to climb out of it.
  std::ofstream(temp_.path() / "secret") << "s";
}

TftpService::~TftpService() {
  if (service_.joinable()) {
    SetTFTPExitFlag(true);
    service_.join();
  }
  ::unsetenv("TOLMIRA_TFTP_PORT");
}

void TftpService::SetUp() {
  // The port was free when it was chosen, but another test's socket may take
  // it before the service binds it: the service then says so and ends, and
  // starts again on another port.
  constexpr int kStartAttempts = 5;
  const std::string serving = "TFTP server serving";
  for (int attempt = 1;; ++attempt) {
    port_ = FreePort();
    ::setenv("TOLMIRA_TFTP_PORT", std::to_string(port_).c_str(), 1);
    SetTFTPExitFlag(false);
    service_ = std::thread([this] { result_ = tftp_service(log_.handle()); });
    const std::string seen = log_.WaitForFirstOf({serving, "Could not bind the TFTP port"});
    // Empty when neither line came within the waiter's time.
    ASSERT_FALSE(seen.empty()) << "the TFTP server neither serves nor says why not";
    if (seen == serving) return;
    service_.join();
    ASSERT_LT(attempt, kStartAttempts) << "every port chosen for the TFTP server was taken";
    // The old attempt's lines are dropped, so the next wait does not see its bind failure.
    log_.Forget();
  }
}

}  // namespace tftp_test
