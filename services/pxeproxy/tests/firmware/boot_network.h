#pragma once
// A boot network without a gateway, as a site's thin clients boot on: the
// server's namespace holds a bridge (10.71.0.1/24, no default route) with a
// tap port for a virtual machine's network card and a port to a second
// namespace, where a plain DHCP server (Debian's dnsmasq with an address
// range only, no PXE options) hands out the addresses as the site's own
// DHCP server would. The PXE services run in the server's namespace.
#include <filesystem>
#include <memory>
#include <string>

#include "testing/netns/network_namespace.h"
#include "testing/process/child_process.h"

namespace pxe_firmware {

class BootNetwork {
 public:
  // The tap device in the server's namespace that a virtual machine's card
  // joins.
  static constexpr const char* kTap = "boot-tap";
  static constexpr const char* kServerAddress = "10.71.0.1";

  // The DHCP server keeps its leases and its log in `folder`. Throws
  // std::runtime_error when the network or the DHCP server cannot be made.
  explicit BootNetwork(const std::filesystem::path& folder);

  const tolmira::net::testing::NetworkNamespace& server() const { return server_; }
  // The DHCP server's log so far.
  std::string DhcpLog() const;

 private:
  void Build();
  void StartDhcpServer();

  std::filesystem::path folder_;
  tolmira::net::testing::NetworkNamespace server_;
  tolmira::net::testing::NetworkNamespace dhcp_;
  // Declared last: stopped before the namespaces go.
  std::unique_ptr<tolmira::testing::ChildProcess> dhcpServer_;
};

}  // namespace pxe_firmware
