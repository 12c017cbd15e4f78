// The subnet that the database set-up wizard stores while the service runs
// reaches the service's subnet list, and with it every search by MAC and
// every wake: a terminal found at a new address, a terminal woken on its
// subnet and updated once it is back, and a terminal that reports the end
// of its pause from a new address (subnet_road_fixture.h). SQLite only: the
// service runs inside its namespace, where the PostgreSQL peer's loopback
// port cannot be reached; the road under test is the network's.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "console/dbsetup/tests/road/subnet_road_fixture.h"
#include "platform/net/socket/udp.h"
#include "platform/profile/profile.h"
#include "protocol/agent/discovery_datagram.h"
#include "services/ipclient/discovery/wake_on_lan.h"
#include "services/ipclient/remote/live_objects.h"
#include "services/ipclient/remote/pv_ip_obj.h"
#include "testing/agent/holdvane_process.h"

namespace dbsetup_testing {
namespace {

namespace net = tolmira::net;
using std::chrono::seconds;

// A terminal that is not found is woken and given five seconds: a road
// without the subnet ends in an error soon.
TEST_P(SubnetRoad, AnAgentAnsweringAtANewAddressIsFoundByMacAndUpdatedAtOnce) {
  SetWakeBootWait(seconds(5));
  if (!ThroughTheWizard()) return;
  MoveTerminalTo(kNewAddress);
  StartAgent();

  ScheduleUpdateNow({"DF \"c:\\a.txt\""});
  ExpectUpdateDone();
  EXPECT_TRUE(m_window.Logged("Found Client For Script Processing IP: 10.254.54.12"));
  EXPECT_FALSE(m_window.Logged("Sending WOL"));
}

// One search round of five seconds, and half a minute for the woken
// terminal to boot: the test brings the agent back as soon as the wake
// datagram has come, well within that.
TEST_P(SubnetRoad, AnAgentThatIsOffIsWokenOnItsSubnetAndUpdatedOnceItIsBack) {
  SetDiscoverySearchRounds(1, seconds(5));
  SetWakeBootWait(seconds(30));
  if (!ThroughTheWizard()) return;
  // The terminal's side of the subnet's broadcast address, on the wake port.
  std::unique_ptr<net::UdpSocket> wake = m_terminal->inside([] {
    auto socket = std::make_unique<net::UdpSocket>();
    if (socket->bind(kSubnetBroadcast, kWakeOnLanPort) != 0) socket.reset();
    return socket;
  });
  ASSERT_NE(wake, nullptr);

  ScheduleUpdateNow({"DF \"c:\\a.txt\""});
  std::vector<std::uint8_t> datagram(200);
  const net::Datagram received = wake->receive_from(datagram, net::Milliseconds(90000), nullptr);
  ASSERT_TRUE(received.result.ok()) << "no wake datagram on 10.254.54.255\n" << Log();
  datagram.resize(received.result.bytes);
  EXPECT_EQ(datagram, WakeOnLanPacket(kRoadMac).value_or(std::vector<std::uint8_t>{}));
  StartAgent();

  ExpectUpdateDone();
  EXPECT_TRUE(m_window.Logged("Sending WOL And Allowing Client To Boot/Services To Start"));
  EXPECT_FALSE(m_window.Logged("Unable To Discover\\Wake Client"));
}

// The terminal restarts within its script, comes back with a new lease and
// reports the end of its pause from there with its MAC; the script goes on
// on the terminal at its new address.
TEST_P(SubnetRoad, AnAgentBackAtANewAddressEndsItsPause) {
  if (!ThroughTheWizard()) return;
  StartAgent();

  ScheduleUpdateNow({"RB", "PS \"60\"", "DF \"c:\\a.txt\""});
  // The pause file names the thread that waits.
  const auto waiting = [&] {
    const std::wstring thread =
        tolmira::profile::read_string((Disk() / "pause.ini").wstring(), L"SERVER", L"PID", L"", 32);
    bool paused = false;
    if (!thread.empty()) {
      LiveObjects().WithObject(static_cast<pid_t>(std::stol(thread)),
                               [&](PV_IP_Obj& object) { paused = object.GetState() == IP_OBJ_WAITING; });
    }
    return paused;
  };
  ASSERT_TRUE(tolmira::testing::Eventually(waiting, std::chrono::minutes(1), std::chrono::milliseconds(100)))
      << Log();
  m_agent.reset();
  MoveTerminalTo(kNewAddress);
  StartAgent();
  const HoldvaneRun report = RunHoldvane({}, kHoldvanePort, m_terminal->exec_prefix());
  EXPECT_EQ(report.exitCode, 0) << report.output;

  // The script's last line ran on the terminal at its new address.
  ExpectUpdateDone();
  EXPECT_FALSE(m_window.Logged("Never got Holdvane response from client"));
}

INSTANTIATE_TEST_SUITE_P(OnSqlite, SubnetRoad, ::testing::Values(tolmira::odbc::Engine::sqlite),
                         ::tolmira::testing::engine_test_name);

}  // namespace
}  // namespace dbsetup_testing
