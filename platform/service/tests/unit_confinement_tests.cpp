// The capabilities a service's systemd unit leaves it are enough for what
// the services do and no more: the probe runs with exactly the unit's
// bounding set, inside a network namespace of the test's own so that the
// real boot ports stay untouched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/netns/network_namespace.h"
#include "testing/process/command_run.h"
#include "testing/process/confined_command.h"

namespace tolmira::service {
namespace {

testing::CommandOutcome run_confined(const std::vector<std::string>& command) {
  return testing::run_command(command.front(), std::vector<std::string>(command.begin() + 1, command.end()));
}

TEST(SystemdUnitConfinement, TheUnitsCapabilitiesBindTheBootPortsAndOpenRawIcmpButNoMore) {
  net::testing::NetworkNamespace isolated;
  const testing::CommandOutcome outcome = run_confined(testing::confined_command(isolated.name(), {CONFINEMENT_PROBE}));
  EXPECT_EQ(outcome.status, 0) << outcome.output;
}

TEST(SystemdUnitConfinement, WithoutThemTheBootPortsAreRefused) {
  net::testing::NetworkNamespace isolated;
  const testing::CommandOutcome outcome = run_confined(
      {"/usr/sbin/ip", "netns", "exec", isolated.name(), "/usr/bin/setpriv", "--bounding-set=-all", CONFINEMENT_PROBE});
  EXPECT_NE(outcome.status, 0);
  EXPECT_NE(outcome.output.find("port 67 bind: Permission denied"), std::string::npos) << outcome.output;
}

}  // namespace
}  // namespace tolmira::service
