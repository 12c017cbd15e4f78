// The host window: its pages and buttons, the start sequence, log lines
// from the services' threads, the tray icon's states and menu.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <memory>
#include <thread>

#include "platform/ui/control_id.h"
#include "platform/ui/message_box.h"
#include "services/common/host_address.h"
#include "services/common/service_log_target.h"
#include "services/host/launcher_app.h"
#include "services/host/sheet_interface.h"
#include "services/host/tests/gui_wait.h"
#include "services/host/tests/host_fixture.h"

namespace {

// Gives the text form of the host address, or empty when GetLocalIPAddress fails; the fixtures
// below skip on empty.
std::wstring LocalAddressText() {
  DWORD address = 0;
  return GetLocalIPAddress(address) == 0 ? IPToText(address) : L"";
}

// Delivers a log line as a service thread would: the WPARAM id picks the service and the LPARAM
// carries the text pointer. Callers pass string literals, so the text outlives the message.
void SendLog(tolmira::window::HWND window, WPARAM id, const char* text) {
  tolmira::window::SendMessage(window, WM_SERVICE_LOG, id, reinterpret_cast<LPARAM>(text));
}

// A UDP port of the loopback address that nothing uses now.
std::uint16_t FreeUdpPort() {
  // Binding to port 0 lets the system pick an unused port, which getsockname reads back. The
  // socket is closed again so the service under test can bind that port.
  const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(probe);
  return ntohs(address.sin_port);
}

bool PageEndsWith(CSheetInterface& sheet, LogPageIndex page, const std::wstring& tail) {
  return sheet.ServicePage(page).Text().ends_with(tail);
}

class SheetInterfaceTest : public HostRegistryTest {
 protected:
  void SetUp() override {
    HostRegistryTest::SetUp();
    // The sheet writes the host address into the settings, so these tests cannot run without an
    // IPv4 address.
    if (LocalAddressText().empty()) GTEST_SKIP() << "this machine has no IPv4 address";
  }

  ServiceThreads m_threads;
};

}  // namespace

TEST(ShortVersionTextTest, FirstThreeParts) {
  // The first part, a dot, then the second and third parts' digits run together: {3,0,2,4} gives
  // "3." + "0" + "2" = "3.02", and {10,1,12,0} gives "10.112". The fourth part is dropped.
  EXPECT_EQ(ShortVersionText({3, 0, 2, 4}), L"3.02");
  EXPECT_EQ(ShortVersionText({10, 1, 12, 0}), L"10.112");
}

TEST_F(SheetInterfaceTest, PagesInOrderWithTheClientCommunicationsFirst) {
  // Before Create the sheet already has its three pages, in this order, with Client Communications
  // active, while the tray icon is not yet shown.
  CSheetInterface sheet({}, m_threads, m_proxy);
  ASSERT_EQ(sheet.PageCount(), 3);
  EXPECT_EQ(sheet.ActivePage(), &sheet.ServicePage(LOG_PAGE_CLIENT_COMM));
  EXPECT_EQ(sheet.Page(0)->Caption(), L"&Client Communications");
  EXPECT_EQ(sheet.Page(1)->Caption(), L"&DHCP Proxy Server");
  EXPECT_EQ(sheet.Page(2)->Caption(), L"&TFTP Server");
  EXPECT_NE(tolmira::ui::FindControl(&sheet.ServicePage(LOG_PAGE_DHCP), 1019), nullptr);
  EXPECT_FALSE(sheet.TrayIcon().IsShown());
}

TEST_F(SheetInterfaceTest, InitialisationWithEveryServiceDisabled) {
  CSheetInterface sheet({}, m_threads, m_proxy);
  sheet.show();
  // Create runs the start sequence; with every service disabled, it starts no service thread.
  EXPECT_TRUE(sheet.Create());
  const std::wstring address = LocalAddressText();

  EXPECT_EQ(sheet.windowTitle(), QString("Tolmira Services Interface"));
  auto* hide = static_cast<QPushButton*>(tolmira::ui::FindControl(&sheet, 1));
  EXPECT_EQ(hide->text(), QString("&Hide"));
  EXPECT_FALSE(hide->isHidden());
  // Of the buttons, only Hide (id 1) remains visible; ids 2, 9 and 12321 are hidden.
  for (const int hidden : {2, 9, 12321}) EXPECT_TRUE(tolmira::ui::FindControl(&sheet, hidden)->isHidden()) << hidden;

  EXPECT_TRUE(PageEndsWith(sheet, LOG_PAGE_TFTP, L" | TFTP Disabled"));
  EXPECT_TRUE(PageEndsWith(sheet, LOG_PAGE_DHCP, L" | DHCP Disabled"));
  EXPECT_TRUE(PageEndsWith(sheet, LOG_PAGE_CLIENT_COMM, L" | Client Communications Disabled"));
  EXPECT_FALSE(sheet.ServicePage(LOG_PAGE_CLIENT_COMM).LogEnabled());
  // Create takes the host address into the settings as TakeLocalAddress does, so both addresses
  // and local tftp are written.
  EXPECT_EQ(HostValue(L"DHCP proxy", L"this ip"), address);
  EXPECT_EQ(HostValue(L"DHCP proxy", L"ip in effect"), address);
  EXPECT_EQ(HostValue(L"DHCP proxy", L"local tftp"), L"TRUE");
  EXPECT_FALSE(m_threads.Exists(SERVICE_THREAD_COM));

  EXPECT_TRUE(sheet.TrayIcon().IsShown());
  EXPECT_EQ(sheet.TrayIcon().Tooltip(), L"Tolmira " + sheet.VersionText() + L" Running");
  // Once initialised, the sheet hides itself; the wait delivers events until it has done so.
  EXPECT_TRUE(ProcessEventsUntil([&] { return sheet.isHidden(); })) << "hidden once initialised";
}

TEST_F(SheetInterfaceTest, LogLinesAlsoGoToStandardErrorWithTheirServiceName) {
  // The test runs in the foreground: its standard error is not the journal.
  ASSERT_FALSE(ServiceLogEcho::StandardErrorIsTheJournal());
  CSheetInterface sheet({}, m_threads, m_proxy);
  ::testing::internal::CaptureStderr();
  // The lines come from another thread, as the services send them.
  std::thread service([window = sheet.Handle()] {
    SendLog(window, 2, "sent block 3 of \"pxelinux.0\"");
    // The CR LF inside this text turns into two spaces on standard error, so one log line stays
    // one output line.
    SendLog(window, 3, "Rebooted client\r\nagain");
  });
  service.join();
  const std::string written = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(written.find(" | sent block 3 of \"pxelinux.0\"\n"), std::string::npos) << written;
  // Id 2 is echoed with the prefix "TFTP: ", and id 3 with "Client communications: ".
  EXPECT_EQ(written.find("TFTP: "), 0u) << written;
  EXPECT_NE(written.find("\nClient communications: "), std::string::npos) << written;
  EXPECT_NE(written.find(" | Rebooted client  again\n"), std::string::npos) << "one line per line: " << written;
}

TEST(ServiceLogEchoTest, StandardErrorIsTheJournalWhenTheServiceManagerSaysSo) {
  struct stat status {};
  ASSERT_EQ(::fstat(STDERR_FILENO, &status), 0);
  // JOURNAL_STREAM names the journal stream as "device:inode". The echo treats standard error as
  // the journal only when this pair matches its own, so "1:2" and an unset variable both give
  // false.
  const std::string stream = std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
  ASSERT_EQ(::setenv("JOURNAL_STREAM", stream.c_str(), 1), 0);
  EXPECT_TRUE(ServiceLogEcho::StandardErrorIsTheJournal());
  ASSERT_EQ(::setenv("JOURNAL_STREAM", "1:2", 1), 0);
  EXPECT_FALSE(ServiceLogEcho::StandardErrorIsTheJournal());
  ::unsetenv("JOURNAL_STREAM");
  EXPECT_FALSE(ServiceLogEcho::StandardErrorIsTheJournal());
}

TEST_F(SheetInterfaceTest, LogLinesFromServiceThreadsReachTheirPages) {
  CSheetInterface sheet({}, m_threads, m_proxy);
  // Ids 1 to 3 go to the DHCP, TFTP and client communications pages, and id 4 (the importer) also
  // goes to the client communications page. Ids 0 and 5 are dropped.
  std::thread service([window = sheet.Handle()] {
    SendLog(window, 1, "proxy line");
    SendLog(window, 2, "tftp line");
    SendLog(window, 3, "comms line");
    SendLog(window, 4, "importer line");
    SendLog(window, 0, "ignored");
    SendLog(window, 5, "ignored");
  });
  service.join();
  // The importer line is the last one sent to the client communications page, so waiting for it
  // gives the other pages time to receive theirs.
  EXPECT_TRUE(ProcessEventsUntil([&] { return PageEndsWith(sheet, LOG_PAGE_CLIENT_COMM, L" | importer line"); }));
  EXPECT_TRUE(PageEndsWith(sheet, LOG_PAGE_DHCP, L" | proxy line"));
  EXPECT_TRUE(PageEndsWith(sheet, LOG_PAGE_TFTP, L" | tftp line"));
  const std::wstring comms = sheet.ServicePage(LOG_PAGE_CLIENT_COMM).Text();
  EXPECT_NE(comms.find(L" | comms line\n"), std::wstring::npos);
  EXPECT_EQ(comms.find(L"ignored"), std::wstring::npos);
}

TEST_F(SheetInterfaceTest, TrayStatesAndShellRestart) {
  CSheetInterface sheet({}, m_threads, m_proxy);
  const std::wstring prefix = L"Tolmira " + sheet.VersionText();
  const auto tooltipAfter = [&](WPARAM state) {
    // The state is sent as both message parameters.
    tolmira::window::SendMessage(sheet.Handle(), WM_TRAY_STATE, state, state);
    return sheet.TrayIcon().Tooltip();
  };
  // The not-connected share state shows Paused. The unknown values 1 and 210 leave the tooltip as
  // it was, and a shell restart brings back Running.
  EXPECT_EQ(tooltipAfter(kTrayShareNotConnected), prefix + L" Paused");
  EXPECT_EQ(tooltipAfter(1), prefix + L" Paused") << "1 changes nothing";
  EXPECT_EQ(tooltipAfter(210), prefix + L" Paused") << "210 changes nothing";
  sheet.OnShellRestarted();
  EXPECT_EQ(sheet.TrayIcon().Tooltip(), prefix + L" Running");
}

TEST_F(SheetInterfaceTest, TrayMenuDisplaysAndShutsDownWhileHideOnlyHides) {
  CSheetInterface sheet({}, m_threads, m_proxy);
  // The menu has Display Window as its default item, a separator, and Shutdown Tolmira.
  const QList<QAction*> actions = sheet.TrayMenu().actions();
  ASSERT_EQ(actions.size(), 3);
  EXPECT_EQ(actions[0]->text(), QString("&Display Window"));
  EXPECT_EQ(sheet.TrayMenu().defaultAction(), actions[0]);
  EXPECT_TRUE(actions[1]->isSeparator());
  EXPECT_EQ(actions[2]->text(), QString("&Shutdown Tolmira"));

  bool shownAgain = false;
  QTimer::singleShot(1, &sheet, [&] {  // a timer, not a posted call: the waits below deliver posted events
    ProcessEventsUntil([&] { return sheet.isHidden(); });  // the sheet hides itself
    // Hide only hides the window: Display Window shows it again and the process keeps running.
    // Only the Shutdown item ends DoModal, with 0.
    static_cast<QPushButton*>(tolmira::ui::FindControl(&sheet, 1))->click();
    actions[0]->trigger();
    shownAgain = sheet.isVisible();
    static_cast<QPushButton*>(tolmira::ui::FindControl(&sheet, 1))->click();
    ProcessEventsUntil([&] { return sheet.isHidden(); });
    actions[2]->trigger();
  });
  // DoModal runs the event loop in which the timer callback fires.
  EXPECT_EQ(sheet.DoModal(), 0);
  EXPECT_TRUE(shownAgain);
}

class SheetStartSequenceTest : public HostDbTest {
 protected:
  void SetUp() override {
    HostDbTest::SetUp();
    // After a fatal failure in the database set-up the test stops there, so it cannot go on to a
    // skip.
    if (HasFatalFailure()) return;
    if (LocalAddressText().empty()) GTEST_SKIP() << "this machine has no IPv4 address";
  }

  // The host window with the linked services, initialised.
  std::unique_ptr<CSheetInterface> StartedSheet() {
    // m_entries are the linked services' entry points, so Create starts real service threads.
    auto sheet = std::make_unique<CSheetInterface>(m_entries, m_threads, *m_proxy);
    sheet->show();
    EXPECT_TRUE(sheet->Create());
    return sheet;
  }

  static bool PageHas(const CSheetInterface& sheet, LogPageIndex page, const std::wstring& text) {
    return sheet.ServicePage(page).Text().find(text) != std::wstring::npos;
  }

  const ServiceEntries m_entries = LinkedServiceEntries();
  ServiceThreads m_threads;
};

TEST_P(SheetStartSequenceTest, StartsClientCommunicationsAndImporterThenStopsThem) {
  // Enabling client communications starts its thread and the importer, and turns on that page's
  // log, which shows the server address.
  SetHostValue(L"Client Communications", L"enabled", L"TRUE");
  const std::unique_ptr<CSheetInterface> sheet = StartedSheet();
  EXPECT_TRUE(m_threads.Exists(SERVICE_THREAD_COM));
  EXPECT_FALSE(m_threads.Exists(SERVICE_THREAD_TFTP));
  EXPECT_FALSE(m_threads.Exists(SERVICE_THREAD_DHCP));
  EXPECT_TRUE(sheet->ServicePage(LOG_PAGE_CLIENT_COMM).LogEnabled());
  EXPECT_TRUE(PageHas(*sheet, LOG_PAGE_CLIENT_COMM, L" | Communication Server IP: " + LocalAddressText()));
  EXPECT_TRUE(m_entries.isImporterAlive());
  // No base directory in the registry: the service reports it and waits
  // for the stop.
  EXPECT_TRUE(ProcessEventsUntil(
      [&] { return PageHas(*sheet, LOG_PAGE_CLIENT_COMM, L" | Error reading registry: base dir"); }));

  // StopServices must end both the communication thread and the importer.
  EXPECT_TRUE(StopServices(m_entries, m_threads));
  EXPECT_FALSE(m_threads.Exists(SERVICE_THREAD_COM));
  EXPECT_FALSE(m_entries.isImporterAlive());
}

// The server is pointed at a free loopback port through the environment before the sheet starts
// it.
TEST_P(SheetStartSequenceTest, StartsTftpUnderTheMasterRepositoryAndStopsItInTime) {
  setenv("TOLMIRA_TFTP_PORT", std::to_string(FreeUdpPort()).c_str(), 1);  // never the privileged 69
  SetHostValue(L"TFTP server", L"enabled", L"TRUE");
  const std::unique_ptr<CSheetInterface> sheet = StartedSheet();
  EXPECT_TRUE(m_threads.Exists(SERVICE_THREAD_TFTP));
  EXPECT_FALSE(m_threads.Exists(SERVICE_THREAD_COM));
  EXPECT_TRUE(PageHas(*sheet, LOG_PAGE_TFTP, L" | Root Dir: C:\\repo\\tftp root"));
  EXPECT_EQ(HostValue(L"TFTP server", L"root path"), L"C:\\repo\\tftp root");
  EXPECT_TRUE(StopServices(m_entries, m_threads)) << "the TFTP thread ends within its second";
  unsetenv("TOLMIRA_TFTP_PORT");
}

TOLMIRA_DB_TEST_SUITE(SheetStartSequenceTest);
