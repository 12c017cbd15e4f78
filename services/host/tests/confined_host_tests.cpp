// The service host program as its systemd unit runs it, as far as the
// capabilities go: with only the unit's capabilities, in a network namespace
// with an address of its own, it starts the PXE proxy on the ports 67 and
// 4011, its log lines come on standard error, and a stop ends it cleanly.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "common/service_config_names.h"
#include "services/host/tests/host_fixture.h"
#include "testing/netns/network_namespace.h"
#include "testing/process/child_process.h"
#include "testing/process/confined_command.h"

namespace {

class ConfinedHostTest : public HostRegistryTest {
 protected:
  void SetUp() override {
    HostRegistryTest::SetUp();
    SetHostValue(config_names::kProxySubkey, L"enabled", L"TRUE");
    tolmira::registry::Key base;
    base.create(tolmira::registry::HKEY_LOCAL_MACHINE, config_names::kServiceRootKey);
    base.set_dword(config_names::kProxyReportLevelValue, 7);

    ASSERT_TRUE(RegisterHostService());

    m_isolated.run({"/usr/sbin/ip", "link", "add", "h0", "type", "veth", "peer", "name", "h1"});
    m_isolated.run({"/usr/sbin/ip", "addr", "add", "10.77.0.1/24", "dev", "h0"});
    m_isolated.run({"/usr/sbin/ip", "link", "set", "h1", "up"});
    m_isolated.run({"/usr/sbin/ip", "link", "set", "h0", "up"});
  }

  tolmira::net::testing::NetworkNamespace m_isolated;
};

TEST_F(ConfinedHostTest, ThePxeProxyBindsItsPortsWithTheUnitsCapabilitiesOnly) {
  tolmira::testing::ChildProcess host(tolmira::testing::confined_command(m_isolated.name(), {TOLMIRA_SERVICES}),
                                      {"QT_QPA_PLATFORM=offscreen"}, {.error_to_output = true});
  std::string output;
  bool bound = false;
  while (!bound) {
    const auto line = host.read_line(std::chrono::seconds(30));
    if (!line) break;
    output += *line + "\n";
    bound = line->find("Listening UDP ports bound.") != std::string::npos;
  }
  EXPECT_TRUE(bound) << output;
  EXPECT_NE(output.find("PXE proxy: "), std::string::npos) << output;
  EXPECT_EQ(output.find("Could not bind"), std::string::npos) << output;
  EXPECT_EQ(tolmira::testing::exit_code(host.terminate(std::chrono::seconds(30))), 0);
}

}  // namespace
