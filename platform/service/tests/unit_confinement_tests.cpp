// The capabilities a service's systemd unit leaves it are enough for what
// the services do and no more: the probe runs with exactly the unit's
// bounding set (as systemd starts a root service with it), inside a network
// namespace of the test's own so that the real boot ports stay untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>

#include "platform/service/service_control.h"
#include "platform/service/systemd_unit.h"
#include "testing/netns/network_namespace.h"
#include "testing/process/command_run.h"
#include "testing/temp_root.h"

namespace tolmira::service {
namespace {

// The unit's CapabilityBoundingSet as setpriv takes a bounding set:
// "-all,+net_bind_service,...".
std::string bounding_set_of_unit() {
  ServiceConfig config;
  config.service_name = L"Tolmira";
  config.binary_path_name = L"/opt/tolmira/bin/tolmira_services";
  std::string text;
  EXPECT_EQ(systemd::unit_text(config, text), ERROR_SUCCESS);
  constexpr std::string_view kSetting = "\nCapabilityBoundingSet=";
  const std::size_t start = text.find(kSetting);
  EXPECT_NE(start, std::string::npos) << text;
  if (start == std::string::npos) return "-all";
  std::istringstream names(text.substr(start + kSetting.size(), text.find('\n', start + 1) - start - kSetting.size()));
  std::string set = "-all";
  for (std::string name; names >> name;) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    set += ",+" + name.substr(name.rfind("cap_", 0) == 0 ? 4 : 0);
  }
  return set;
}

testing::CommandOutcome run_probe(const net::testing::NetworkNamespace& isolated, const std::string& bounding_set) {
  return testing::run_command("/usr/sbin/ip", {"netns", "exec", isolated.name(), "setpriv",
                                               "--bounding-set=" + bounding_set, "--no-new-privs", CONFINEMENT_PROBE});
}

TEST(SystemdUnitConfinement, TheUnitsCapabilitiesBindTheBootPortsAndOpenRawIcmpButNoMore) {
  testing::TempRoot root;
  const std::string bounding_set = bounding_set_of_unit();
  EXPECT_EQ(bounding_set, "-all,+net_bind_service,+net_raw,+net_broadcast");
  net::testing::NetworkNamespace isolated;
  const testing::CommandOutcome outcome = run_probe(isolated, bounding_set);
  EXPECT_EQ(outcome.status, 0) << outcome.output;
}

TEST(SystemdUnitConfinement, WithoutThemTheBootPortsAreRefused) {
  net::testing::NetworkNamespace isolated;
  const testing::CommandOutcome outcome = run_probe(isolated, "-all");
  EXPECT_NE(outcome.status, 0);
  EXPECT_NE(outcome.output.find("port 67 bind: Permission denied"), std::string::npos) << outcome.output;
}

}  // namespace
}  // namespace tolmira::service
