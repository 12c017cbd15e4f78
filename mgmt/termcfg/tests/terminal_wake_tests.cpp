// A simulated terminal that was shut down answers again once woken.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "mgmt/termcfg/tests/nostel_fixture.h"
#include "testing/process/eventually.h"

namespace nostel_testing {
namespace {

using TerminalWake = NostelTest;

using tolmira::testing::Eventually;

TEST_F(TerminalWake, AShutDownTerminalAnswersAgain) {
  // The unit is powered off and its WOLPORT is pointed at the simulator's wake port. The short
  // timeout lets the build read on the silent unit fail quickly instead of waiting out the normal
  // query time.
  Control(std::string("power ") + kUnitAddress + " off");
  SetMiscValue("WOLPORT", std::to_string(sim_->wol_port()));
  init_.SNMPQRYTIMEOUT = kSilentTimeoutMs;
  char build[kNostelTextOutputSize] = {};
  EXPECT_EQ(GetBuildInfo(&unit_, &init_, build, &err_), 0) << "off";

  ASSERT_EQ(WakeOnLAN(&unit_, &init_, &err_), 1) << err_.text;
  // WakeOnLAN is expected to send three magic packets. The build read then succeeds once the
  // simulator has woken the unit.
  EXPECT_TRUE(Eventually([&] { return Counter(kUnitAddress, "wol") == 3; }))
      << Counter(kUnitAddress, "wol") << " magic packets";
  EXPECT_TRUE(Eventually([&] { return GetBuildInfo(&unit_, &init_, build, &err_) == 1; }));
  EXPECT_STREQ(build, "0430.001");
}

}  // namespace
}  // namespace nostel_testing
