// A simulated terminal that was shut down answers again once woken.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "mgmt/termcfg/tests/nostel_fixture.h"

namespace nostel_testing {
namespace {

using TerminalWake = NostelTest;

// Waits until the condition holds, looking again every few milliseconds.
bool Eventually(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

TEST_F(TerminalWake, AShutDownTerminalAnswersAgain) {
  Control(std::string("power ") + kUnitAddress + " off");
  SetMiscValue("WOLPORT", std::to_string(sim_->wol_port()));
  init_.SNMPQRYTIMEOUT = kSilentTimeoutMs;
  char build[kNostelTextOutputSize] = {};
  EXPECT_EQ(GetBuildInfo(&unit_, &init_, build, &err_), 0) << "off";

  ASSERT_EQ(WakeOnLAN(&unit_, &init_, &err_), 1) << err_.text;
  EXPECT_TRUE(Eventually([&] { return Counter(kUnitAddress, "wol") == 3; }))
      << Counter(kUnitAddress, "wol") << " magic packets";
  EXPECT_TRUE(Eventually([&] { return GetBuildInfo(&unit_, &init_, build, &err_) == 1; }));
  EXPECT_STREQ(build, "0430.001");
}

}  // namespace
}  // namespace nostel_testing
