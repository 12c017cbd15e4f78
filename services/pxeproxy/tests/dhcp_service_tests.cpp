// The proxy's thread entry as the service host starts it: its log lines
// reach the host window as component 1, and the exit flag ends it.
#include "services/pxeproxy/dhcp.h"

#include <gtest/gtest.h>

#include <thread>

#include "common/service_config_names.h"
#include "platform/registry/registry.h"
#include "services/pxeproxy/tests/dhcp_bytes.h"
#include "services/pxeproxy/tests/proxy_registry.h"
#include "services/pxeproxy/tests/pxe_test_client.h"
#include "testing/netns/network_namespace.h"
#include "testing/service_log_waiter.h"
#include "testing/temp_root.h"

namespace {

using namespace dhcp_test;
using tolmira::testing::LogWaiter;

// With no relay address, a reply goes to ciaddr, here loopback inside the namespace, where the
// test client also runs.
constexpr std::uint32_t kLoopback = 0x7F000001;

class DhcpService : public ::testing::Test {
 protected:
  // Writes the settings the proxy reads before each test: report level 7 under the service root,
  // the proxy's own address and one boot menu item.
  DhcpService() {
    tolmira::registry::Key base;
    base.create(tolmira::registry::HKEY_LOCAL_MACHINE, config_names::kServiceRootKey);
    base.set_dword(config_names::kProxyReportLevelValue, 7);
    ProxyKey().set_string(L"This IP", L"10.0.0.5");
    AddMenuItem(L"1", L"Linux", L"42424", L"linux");
  }

  // Runs the thread entry inside the namespace around the scenario.
  template <typename Scenario>
  void Run(Scenario scenario) {
    netns_.inside([&] {
      // The flag is cleared before the thread starts, so a flag left set by an earlier test cannot
      // end the service at once.
      SetDHCPExitFlag(false);
      // Starts at 1, so only a real return of 0 from the thread entry passes the check below.
      unsigned int result = 1;
      std::thread service([&] { result = dhcp_service(log_.handle()); });
      scenario();
      // Setting the flag ends the service, and the join waits for its shutdown so the shutdown
      // line is logged before the check after Run.
      SetDHCPExitFlag(true);
      service.join();
      EXPECT_EQ(result, 0u);
      return 0;
    });
    EXPECT_TRUE(log_.Has("PivoPXEProxy shutting down"));
  }

  tolmira::testing::TempRoot root_;
  tolmira::net::testing::NetworkNamespace netns_;
  LogWaiter log_{LOG_COMPONENT_PXE_PROXY};
};

TEST_F(DhcpService, AnswersAndLogsToTheHostWindow) {
  Run([&] {
    ASSERT_TRUE(log_.WaitFor("Listening UDP ports bound."));
    const PxeTestClient client;
    // The first packet is a reply, not a request, and must be dropped, so the one offer received
    // has to carry xid 2.
    client.Send(kDhcpServerPort, Discover({.op = kBootReply, .xid = 1, .ciaddr = kLoopback}));
    client.Send(kDhcpServerPort, Discover({.xid = 2, .ciaddr = kLoopback}));
    const auto offer = client.Receive();
    ASSERT_TRUE(offer.has_value());
    EXPECT_EQ(offer->xid, 2u);
    EXPECT_TRUE(log_.Has("DHCP Packet not server-bound"));
    EXPECT_TRUE(log_.Has("PXE DISCOVERY from 0010A412ABCD, XID 2."));
    EXPECT_TRUE(log_.WaitFor("DHCP Proxy Offer sent."));
  });
  EXPECT_TRUE(log_.Has("Tolmira DHCP PXE Proxy Server ("));
  EXPECT_FALSE(log_.Has("Tolmira DHCP PXE Proxy Server (File not found)"));
  EXPECT_FALSE(log_.Has("Tolmira DHCP PXE Proxy Server (Not Available)"));
}

TEST_F(DhcpService, PortInUseLeavesTheBootServerPortAlone) {
  netns_.inside([&] {
    tolmira::net::UdpSocket dhcpServer;
    // Holding port 67 first sends the service down the port-in-use path; it still binds the
    // boot-server port and logs the ports as bound.
    EXPECT_EQ(dhcpServer.bind(0, kDhcpServerPort), 0);
    SetDHCPExitFlag(false);
    std::thread service([&] { dhcp_service(log_.handle()); });
    EXPECT_TRUE(log_.WaitFor("Listening UDP ports bound."));
    SetDHCPExitFlag(true);
    service.join();
    return 0;
  });
  EXPECT_TRUE(log_.Has("Could not bind listening DHCP port: assuming DHCP server; "));
}

TEST_F(DhcpService, BothPortsInUseSayWhyAndEndTheProxyByItself) {
  netns_.inside([&] {
    tolmira::net::UdpSocket dhcpServer;
    tolmira::net::UdpSocket bootServer;
    EXPECT_EQ(dhcpServer.bind(0, kDhcpServerPort), 0);
    EXPECT_EQ(bootServer.bind(0, kBootServerPort), 0);
    SetDHCPExitFlag(false);
    std::thread service([&] { dhcp_service(log_.handle()); });
    // With both ports taken, the service returns on its own, so the join needs no exit flag.
    service.join();  // ends without the exit flag
    return 0;
  });
  EXPECT_TRUE(log_.Has("Could not bind listening DHCP port: assuming DHCP server; "));
  EXPECT_TRUE(log_.Has("Could not bind listening 4011 port: "));
  EXPECT_TRUE(log_.Has("Neither socket bound. Exiting."));
  EXPECT_FALSE(log_.Has("Listening UDP ports bound."));
}

}  // namespace
