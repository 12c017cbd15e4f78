/*
 * Starts a real snmpd on loopback for a test, with a throwaway config and persistent directory,
 * and removes both again. free_udp_port lets the kernel pick an unused loopback port, reads it
 * back and closes the socket; the constructor gives that port to snmpd and takes its version
 * banner as the sign that it bound. The port can be taken after the close, so up to kAttempts
 * ports are tried before an exception. The directory is removed on that path and in the
 * destructor.
 */
#include "testing/snmp/snmpd_peer.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace tolmira::snmp::test {

namespace {

constexpr int kAttempts = 5;
constexpr std::chrono::seconds kStartTimeout{20};

}  // namespace

std::uint16_t free_udp_port() {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The zeroed sin_port lets the kernel choose a port on bind, and getsockname reports which one.
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (fd >= 0) close(fd);
    throw std::runtime_error("no free UDP port");
  }
  close(fd);
  return ntohs(address.sin_port);
}

SnmpdPeer::SnmpdPeer() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tolmira-snmpd-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, which is why pattern must be a writable buffer.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  directory_ = pattern;
  const auto config = directory_ / "snmpd.conf";
  std::ofstream(config) << "rocommunity " << kReadCommunity << " 127.0.0.1\n"
                        << "rwcommunity " << kWriteCommunity << " 127.0.0.1\n"
                        << "dontLogTCPWrappersConnects yes\n";

  // The port may be taken between choosing and binding: try a few.
  for (int attempt = 0; attempt < kAttempts && !process_; ++attempt) {
    port_ = free_udp_port();
    // -f keeps snmpd in the foreground, -Lo logs to stdout for the loop below to read, -C skips
    // the default config files, and -M /dev/null with an empty -m loads no MIBs.
    auto process = std::make_unique<tolmira::testing::ChildProcess>(
        std::vector<std::string>{"/usr/sbin/snmpd", "-f", "-Lo", "-C", "-c", config.string(), "-M", "/dev/null",
                                 "-m", "", "udp:127.0.0.1:" + std::to_string(port_)},
        std::vector<std::string>{"SNMP_PERSISTENT_DIR=" + directory_.string()});
    // snmpd names its version once its endpoint is open.
    while (const auto line = process->read_line(kStartTimeout)) {
      // When read_line ends by timeout or end of output without a banner, process_ stays empty and
      // the next attempt builds a fresh process.
      if (line->rfind("NET-SNMP version", 0) == 0) {
        process_ = std::move(process);
        break;
      }
    }
  }
  if (!process_) {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
    throw std::runtime_error("snmpd did not start");
  }
}

SnmpdPeer::~SnmpdPeer() {
  // The process is released before the directory it uses is removed.
  process_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

}  // namespace tolmira::snmp::test
