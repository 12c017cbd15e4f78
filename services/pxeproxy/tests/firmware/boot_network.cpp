#include "services/pxeproxy/tests/firmware/boot_network.h"

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/file_contents.h"
#include "testing/process/eventually.h"

namespace pxe_firmware {

namespace {

constexpr const char* kIp = "/usr/sbin/ip";
constexpr const char* kBridge = "boot-br";
constexpr const char* kDhcpPort = "boot-dhcp";
constexpr const char* kDhcpInterface = "dhcp0";

}  // namespace

BootNetwork::BootNetwork(const std::filesystem::path& folder) : folder_(folder) {
  Build();
  StartDhcpServer();
}

void BootNetwork::Build() {
  server_.run({kIp, "link", "add", kBridge, "type", "bridge"});
  server_.run({kIp, "addr", "add", std::string(kServerAddress) + "/24", "dev", kBridge});
  server_.run({kIp, "link", "set", kBridge, "up"});
  server_.run({kIp, "tuntap", "add", "dev", kTap, "mode", "tap"});
  server_.run({kIp, "link", "set", kTap, "master", kBridge});
  server_.run({kIp, "link", "set", kTap, "up"});
  // The peer is created straight inside the DHCP namespace, so the two commands after this one
  // have to run there through dhcp_.
  server_.run({kIp, "link", "add", kDhcpPort, "type", "veth", "peer", "name", kDhcpInterface, "netns", dhcp_.name()});
  server_.run({kIp, "link", "set", kDhcpPort, "master", kBridge});
  server_.run({kIp, "link", "set", kDhcpPort, "up"});
  dhcp_.run({kIp, "addr", "add", "10.71.0.2/24", "dev", kDhcpInterface});
  dhcp_.run({kIp, "link", "set", kDhcpInterface, "up"});
}

void BootNetwork::StartDhcpServer() {
  std::vector<std::string> command = dhcp_.exec_prefix();
  // --port=0 turns off dnsmasq's DNS, the null config and empty pid-file options keep host files
  // out, and staying in the foreground keeps the process a child the test owns.
  const std::vector<std::string> dnsmasq = {
      "/usr/sbin/dnsmasq", "--keep-in-foreground", "--conf-file=/dev/null", "--port=0",
      std::string("--interface=") + kDhcpInterface, "--bind-interfaces",
      "--dhcp-range=10.71.0.100,10.71.0.150,255.255.255.0,10m",
      // No ping of an address before it is offered: the network is the
      // test's own, and the ping holds each first offer back for seconds.
      "--no-ping",
      "--dhcp-leasefile=" + (folder_ / "dnsmasq.leases").string(), "--pid-file=",
      "--log-facility=" + (folder_ / "dnsmasq.log").string()};
  command.insert(command.end(), dnsmasq.begin(), dnsmasq.end());
  dhcpServer_ = std::make_unique<tolmira::testing::ChildProcess>(command);
  // Polls the log every 50 ms for up to 10 s for the line dnsmasq writes once its DHCP sockets are
  // bound.
  const bool ready = tolmira::testing::Eventually(
      [this] { return DhcpLog().find("DHCP, sockets bound") != std::string::npos; }, std::chrono::seconds(10),
      std::chrono::milliseconds(50));
  // The log so far goes into the error to show why start-up failed.
  if (!ready) throw std::runtime_error("dnsmasq did not start: " + DhcpLog());
}

std::string BootNetwork::DhcpLog() const { return tolmira::testing::ReadFileContent(folder_ / "dnsmasq.log"); }

}  // namespace pxe_firmware
