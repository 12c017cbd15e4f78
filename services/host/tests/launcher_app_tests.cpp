// The host program's command line (install, remove, messages), its control
// handler's status reports, and Go's stop sequence after the window ends.
#include <gtest/gtest.h>

#include <QTimer>
#include <cstdlib>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/service/service_control.h"
#include "platform/ui/message_box.h"
#include "services/host/launcher_app.h"
#include "services/host/sheet_interface.h"
#include "services/host/tests/gui_wait.h"
#include "services/host/tests/host_fixture.h"

namespace {

// Points the systemd unit directory into the private root and answers every message box with OK,
// keeping its text so that tests can compare the messages and their order.
class LauncherTest : public HostRegistryTest {
 protected:
  void SetUp() override {
    HostRegistryTest::SetUp();
    const std::string units = (m_root.path() / "units").string();
    // The last argument, 1, replaces any value the environment already holds.
    setenv("TOLMIRA_SYSTEMD_UNIT_DIR", units.c_str(), 1);
    tolmira::ui::SetMessageBoxAnswerer([this](const tolmira::ui::MessageBoxRequest& request) {
      m_messages.push_back(request.text);
      return tolmira::ui::IDOK;
    });
  }
  void TearDown() override {
    // The answerer captures this fixture, so it is removed before the fixture goes.
    tolmira::ui::SetMessageBoxAnswerer(nullptr);
    unsetenv("TOLMIRA_SYSTEMD_UNIT_DIR");
  }

  // Entries whose SignalExit only counts its calls.
  static ServiceEntries CountingEntries() {
    // Static, so that the capture-free lambda can reach it; reset each time, so every test counts
    // its own calls of signalComExit from zero.
    s_signalled = 0;
    ServiceEntries entries;
    entries.signalComExit = [] { return ++s_signalled; };
    return entries;
  }

  static inline int s_signalled = 0;
  std::vector<std::wstring> m_messages;
};

// The launcher of a test: its window takes the fixture's database.
class TestLauncher : public CLauncherApp {
 public:
  // The window reads its settings from the fixture's ProxyDatabase instead of the one CLauncherApp
  // would choose.
  TestLauncher(const ServiceEntries& entries, ProxyDatabase& proxy) : CLauncherApp(entries), m_proxy(proxy) {}

 protected:
  ProxyDatabase& SettingsDatabase() override { return m_proxy; }

 private:
  ProxyDatabase& m_proxy;
};

}  // namespace

TEST(CommandLineArguments, LeaveOutTheProgramPath) {
  const char* const argv[] = {"/home/me/my-utils/tolmira_services", "-s", "x"};
  // argv[0] is dropped and the rest joined with single spaces; with argc 1 the result is empty.
  EXPECT_EQ(CommandLineArguments(3, argv), L"-s x");
  EXPECT_EQ(CommandLineArguments(1, argv), L"");
}

TEST_F(LauncherTest, InstallsThenRemovesWithTheirMessages) {
  CLauncherApp app({});
  // No arguments installs the service; InitInstance returns false, so no service run follows.
  EXPECT_FALSE(app.InitInstance(L""));
  EXPECT_TRUE(ServiceExists(L"Tolmira"));
  tolmira::service::ServiceManager manager;
  ASSERT_EQ(manager.open(), ERROR_SUCCESS);
  tolmira::service::Service service;
  ASSERT_EQ(service.open(manager, L"Tolmira", tolmira::service::SERVICE_QUERY_CONFIG), ERROR_SUCCESS);
  tolmira::service::ServiceConfig config;
  ASSERT_EQ(service.query_config(config), ERROR_SUCCESS);
  EXPECT_EQ(config.start_type, tolmira::service::SERVICE_AUTO_START);
  EXPECT_TRUE(config.dependencies.empty()) << "no DHCP server service here";
  std::wstring description;
  service.query_description(description);
  EXPECT_EQ(description, L"Tolmira Administrative Software");
  service.close();

  DWORD types = 0;
  EXPECT_EQ(tolmira::registry::read_dword(tolmira::registry::HKEY_LOCAL_MACHINE,
                                          L"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\Tolmira",
                                          L"TypesSupported", types),
            ERROR_SUCCESS);
  EXPECT_EQ(types, 7U);

  // The first "-u" removes the service; "-U" then finds none and gives the third message, so case
  // does not matter.
  EXPECT_FALSE(app.InitInstance(L"-u"));
  EXPECT_FALSE(ServiceExists(L"Tolmira"));
  EXPECT_FALSE(app.InitInstance(L"-U"));
  EXPECT_EQ(m_messages, (std::vector<std::wstring>{L"The Tolmira Service has been installed.",
                                                   L"Tolmira Server has been uninstalled.",
                                                   L"Could not uninstall, because service is not installed."}));
}

TEST_F(LauncherTest, DashSAnywhereSuppressesTheMessage) {
  CLauncherApp app({});
  // "-s" is found anywhere in the text and in either case: here inside "--quiet-start", below as
  // "-S".
  EXPECT_FALSE(app.InitInstance(L"--quiet-start"));  // "-s" inside an argument
  EXPECT_TRUE(ServiceExists(L"Tolmira"));
  EXPECT_FALSE(app.InitInstance(L"-U -S"));
  EXPECT_FALSE(ServiceExists(L"Tolmira"));
  EXPECT_TRUE(m_messages.empty());
}

TEST_F(LauncherTest, HandlerAnswersControlsWithoutAWindow) {
  CLauncherApp app({});
  // Without a window a stop only sets STOP_PENDING and ends Running; controls 2 to 5, 100 and 200
  // leave that state, and stop is the only control accepted.
  app.Handler(tolmira::service::SERVICE_CONTROL_STOP);
  EXPECT_EQ(app.Status().dwCurrentState, tolmira::service::SERVICE_STOP_PENDING);
  EXPECT_FALSE(app.Running());
  for (const DWORD control : {DWORD{2}, DWORD{3}, DWORD{4}, DWORD{5}, DWORD{100}, DWORD{200}}) {
    app.Handler(control);
    EXPECT_EQ(app.Status().dwCurrentState, tolmira::service::SERVICE_STOP_PENDING) << control;
  }
  EXPECT_EQ(app.Status().dwControlsAccepted, tolmira::service::SERVICE_ACCEPT_STOP);
}

TEST_F(LauncherTest, StopRequestEndsTheWindowAndGoRunsTheStopSequence) {
  // Skipped without an IPv4 address, since the window then starts nothing and stays visible.
  if (DWORD address = 0; GetLocalIPAddress(address) != 0) GTEST_SKIP() << "this machine has no IPv4 address";
  TestLauncher app(CountingEntries(), m_proxy);
  // The callback waits until the window exists and is hidden behind its tray icon, then stops. Go
  // must then return 0, call signalComExit once and drop the window, whose settings were written
  // back.
  QTimer::singleShot(1, [&app] {  // a timer, not a posted call: the wait below delivers posted events
    ProcessEventsUntil([&app] { return app.HostWindow() != nullptr && app.HostWindow()->isHidden(); });
    app.Handler(tolmira::service::SERVICE_CONTROL_STOP);
  });
  EXPECT_EQ(app.Go(), 0);
  EXPECT_EQ(s_signalled, 1);
  EXPECT_EQ(app.HostWindow(), nullptr);
  EXPECT_EQ(HostValue(L"Client Communications", L"enabled"), L"FALSE") << "written back by the window";
}

TEST_F(LauncherTest, StopRequestedBeforeTheWindowOpensSkipsTheWindow) {
  TestLauncher app(CountingEntries(), m_proxy);
  // The stop comes before Go, so Go opens no window but still calls signalComExit once.
  app.Handler(tolmira::service::SERVICE_CONTROL_STOP);
  EXPECT_EQ(app.Go(), 0) << "returns without a modal run";
  EXPECT_EQ(s_signalled, 1) << "the stop sequence still runs";
}
