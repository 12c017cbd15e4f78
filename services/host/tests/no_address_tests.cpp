// A machine without an IPv4 interface or route: no local address, and the
// host window then starts nothing. Runs inside a network namespace of the
// test's own that holds only its loopback interface.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include "testing/netns/network_namespace.h"
#include "platform/ui/message_box.h"
#include "services/host/sheet_interface.h"
#include "services/host/tests/host_fixture.h"

namespace {

// Moves the calling thread into a namespace and back out when destroyed.
class EnteredNamespace {
 public:
  explicit EnteredNamespace(const std::string& name) : home_(::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC)) {
    const int target = ::open(("/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    entered_ = target >= 0 && ::setns(target, CLONE_NEWNET) == 0;
    if (target >= 0) ::close(target);
  }
  ~EnteredNamespace() {
    if (entered_) ::setns(home_, CLONE_NEWNET);
    ::close(home_);
  }
  bool entered() const { return entered_; }

 private:
  int home_;
  bool entered_ = false;
};

}  // namespace

TEST(NoLocalAddressTest, NoInterfaceAndNoRouteGiveNoAddress) {
  tolmira::net::testing::NetworkNamespace isolated;
  const int result = isolated.inside([] {
    DWORD address = 0;
    return GetLocalIPAddress(address);
  });
  EXPECT_NE(result, 0);
}

class NoAddressSheetTest : public HostRegistryTest {};

TEST_F(NoAddressSheetTest, WindowShowsTheMessageStaysVisibleAndStartsNothing) {
  tolmira::net::testing::NetworkNamespace isolated;
  SetHostValue(L"Client Communications", L"enabled", L"TRUE");
  std::vector<std::wstring> messages;
  tolmira::ui::SetMessageBoxAnswerer([&](const tolmira::ui::MessageBoxRequest& request) {
    messages.push_back(request.text);
    return tolmira::ui::IDOK;
  });
  ServiceThreads threads;
  ServiceEntries entries;
  entries.comService = [](void*) -> unsigned int { return 0; };
  CSheetInterface sheet(entries, threads, m_proxy);
  sheet.show();
  ::testing::internal::CaptureStderr();
  {
    EnteredNamespace inside(isolated.name());
    ASSERT_TRUE(inside.entered());
    EXPECT_FALSE(sheet.Create());
  }
  const std::string logged = ::testing::internal::GetCapturedStderr();
  tolmira::ui::SetMessageBoxAnswerer(nullptr);
  EXPECT_EQ(messages, std::vector<std::wstring>{L"Cannot determine local IP address"});
  EXPECT_FALSE(threads.Exists(SERVICE_THREAD_COM));
  EXPECT_FALSE(sheet.TrayIcon().IsShown());
  EXPECT_TRUE(sheet.isVisible());
  EXPECT_EQ(HostValue(L"DHCP proxy", L"this ip"), L"<missing>");

  // The host runs on without its services, and says so once in its log.
  const std::string note = " | No local IPv4 address: no service is started; the host waits for its stop.\n";
  const std::size_t first = logged.find(note);
  ASSERT_NE(first, std::string::npos) << logged;
  const std::size_t lineStart = logged.rfind('\n', first) == std::string::npos ? 0 : logged.rfind('\n', first) + 1;
  EXPECT_EQ(logged.compare(lineStart, 10, "Services: "), 0) << logged;
  EXPECT_EQ(logged.find(note, first + 1), std::string::npos) << "once: " << logged;
}
