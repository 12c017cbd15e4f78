/*
 * Supplies fixtures for the service's tests. Boot-image helpers build placeholder blocks and read
 * patched fields back by marker and fixed widths. HostWindow's callback appends log lines and tray
 * states under m_lock and notifies m_changed, on which its Wait methods block for up to a minute.
 * The registry and db.ini helpers and PrepareServiceStart write what the service reads at start.
 * RunningService runs com_service on an async thread, optionally inside a network namespace, until
 * Stop signals its exit.
 */
#include "testing/comms/comms_test_support.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>

#include "common/password_scrambler.h"
#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "services/common/service_log_target.h"
#include "services/comms/ComServiceState.h"
#include "services/comms/Tremick.h"
#include "services/ipclient/discovery/agent_discovery.h"
#include "services/ipclient/remote/holdvane_listener.h"

namespace {

constexpr auto kGuard = std::chrono::minutes(1);

// Opens or creates the key on each call, so every setter works on a fresh handle.
tolmira::registry::Key ServiceKey() {
  tolmira::registry::Key key;
  key.create(tolmira::registry::HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tolmira");
  return key;
}

const std::string kMarker = "KAVRIN PXE INDISTINGUISHABLE FROM MAGIC";
const std::string kHostsMarker = "KAVRIN PXE LMHOSTS INDISTINGUISHABLE FROM MAGIC";

// Pads with spaces up to width and never truncates: Padded("ab", 4) is "ab  ", while "abcdef"
// stays whole.
std::string Padded(std::string text, std::size_t width) {
  text.resize(std::max(width, text.size()), ' ');
  return text;
}

}  // namespace

std::string BootImageFieldBlock(const std::string& version) {
  std::string block = kMarker + "\r\nset x\r\nVERSION " + version + "\r\n";
  for (const char* name : {"U", "P", "D", "S", "B"}) {
    block += std::string("set ") + name + "=" + std::string(40, '#') + "\r\n";
  }
  return block;
}

std::string BootImageHostsBlock() { return kHostsMarker + "\r\n" + std::string(31, '#') + "\r\nrest"; }

std::string BootImageFields(const std::string& image, std::size_t from) {
  std::string fields;
  // If the marker is absent, both finds give npos, the first '=' search fails, and the result is
  // empty.
  std::size_t at = image.find("VERSION", image.find(kMarker, from));
  // Each field is taken as its '=' plus width bytes, and the search resumes after it; the first
  // gives 21 bytes. If fewer '=' remain, the fields found so far are returned.
  for (std::size_t width : {20, 14, 15, 40, 40}) {
    at = image.find('=', at);
    if (at == std::string::npos) return fields;
    fields += image.substr(at, width + 1);
    at += width + 1;
  }
  return fields;
}

std::string BootImageHostsLine(const std::string& image) {
  const std::size_t at = image.find(kHostsMarker);
  // Skips the marker and the two bytes of its "\r\n" line end.
  return at == std::string::npos ? std::string() : image.substr(at + kHostsMarker.size() + 2, 31);
}

std::string PatchedFields(const std::string& user, const std::string& password, const std::string& domain,
                          const std::string& share) {
  // Mirrors the BootImageFields layout, padding each value to its width; longer values are not
  // cut, and the fifth field is fixed.
  return "=" + Padded(user, 20) + "=" + Padded(password, 14) + "=" + Padded(domain, 15) + "=" + Padded(share, 40) +
         "=" + Padded("x:\\tools\\mac.bat", 40);
}

HostWindow::HostWindow()
    : m_window(L"Tolmira Services", [this](tolmira::window::HWND, UINT message, WPARAM wparam,
                                           LPARAM lparam) -> LRESULT {
        // The callback can run on the window's thread while a test reads, so every access shares
        // this lock.
        std::lock_guard guard(m_lock);
        if (message == WM_SERVICE_LOG) {
          m_lines.emplace_back(reinterpret_cast<const char*>(lparam));
        } else if (message == WM_TRAY_STATE) {
          m_trayStates.push_back(wparam);
        } else {
          // Other messages return 0 and wake no waiter.
          return 0;
        }
        m_changed.notify_all();
        return 1;
      }) {}

std::vector<std::string> HostWindow::Lines() const {
  std::lock_guard guard(m_lock);
  return m_lines;
}

bool HostWindow::Logged(const std::string& text) const {
  std::lock_guard guard(m_lock);
  for (const std::string& line : m_lines) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

bool HostWindow::WaitForLine(const std::string& text) const {
  std::unique_lock lock(m_lock);
  // The predicate is rechecked after each notify and after spurious wakeups; the result is false
  // if the text has not appeared within kGuard.
  return m_changed.wait_for(lock, kGuard, [&] {
    for (const std::string& line : m_lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  });
}

std::vector<WPARAM> HostWindow::TrayStates() const {
  std::lock_guard guard(m_lock);
  return m_trayStates;
}

bool HostWindow::WaitForTrayStates(std::size_t count) const {
  std::unique_lock lock(m_lock);
  return m_changed.wait_for(lock, kGuard, [&] { return m_trayStates.size() >= count; });
}

void SetServiceDword(const std::wstring& name, DWORD value) { ServiceKey().set_dword(name, value); }
void SetServiceString(const std::wstring& name, const std::wstring& value) { ServiceKey().set_string(name, value); }

void UseFreeServicePorts() {
  // Keeps the standard request port while the other listeners get 0, the free-port choice the
  // header describes.
  SetDiscoveryPorts(kDiscoveryRequestPort, 0);
  SetHoldvaneListenerPort(0);
}

std::filesystem::path ServiceBaseFolder(const tolmira::testing::TempRoot& root) {
  return root.path() / "drives" / "c" / "Tolmira";
}

void WriteDbIni(const tolmira::testing::TempRoot& root, const std::string& lines) {
  std::filesystem::create_directories(ServiceBaseFolder(root));
  std::ofstream(ServiceBaseFolder(root) / "db.ini") << "[Database]\n" << lines;
}

void PrepareServiceStart(const tolmira::testing::TempRoot& root, tolmira::odbc::Engine engine,
                         const std::wstring& server, const std::wstring& user, const std::wstring& password) {
  SetServiceString(L"BaseDir", L"C:\\Tolmira");
  // Any engine other than sqlite is written as POSTGRESQL, and the server name goes narrowed into
  // the path line.
  WriteDbIni(root, std::string("type=") + (engine == tolmira::odbc::Engine::sqlite ? "SQLITE" : "POSTGRESQL") +
                       "\npath=" + tolmira::text::narrow(server) + "\n");
  // An empty user leaves any stored value alone; the password is always written, scrambled.
  if (!user.empty()) SetServiceString(L"Database User", user);
  SetServiceString(L"Database Password", ScramblePassword(password));
  UseFreeServicePorts();
}

RunningService::RunningService(tolmira::window::HWND host, const tolmira::net::testing::NetworkNamespace* inside) {
  // The service host runs com_service once in its process; a test program
  // runs it once for each test, each run starting with the stop flags and
  // the script pause state of a fresh process.
  SetRealTimeStopFlag(kRealTimeRunning);
  SetPollingStopFlag(false);
  SetPauseState(SCRIPTS_RUNNING);
  // The name is copied into a string for the other thread; an empty name keeps the current
  // namespace.
  const std::string netns = inside != nullptr ? inside->name() : std::string();
  m_exit = std::async(std::launch::async, [host, netns]() -> unsigned {
    if (!netns.empty()) {
      // setns moves only the calling thread, so it runs on the async thread before com_service,
      // whose threads then start inside.
      const int fd = ::open(("/run/netns/" + netns).c_str(), O_RDONLY | O_CLOEXEC);
      const bool entered = fd >= 0 && ::setns(fd, CLONE_NEWNET) == 0;
      if (fd >= 0) ::close(fd);
      if (!entered) {
        ADD_FAILURE() << "cannot enter network namespace " << netns;
        // ~0u stands for a failed entry; com_service is not run.
        return ~0u;
      }
    }
    return com_service(host);
  });
}

RunningService::~RunningService() {
  // get leaves the future invalid, so an explicit Stop is not repeated here.
  if (m_exit.valid()) Stop();
}

unsigned RunningService::Stop() {
  EXPECT_EQ(SignalExit(), 0);
  // Blocks until com_service returns; the future can be read only once.
  return m_exit.get();
}

void CommsDbTest::SetUp() {
  // Base setup comes first, then the report level, then the window becomes the log target.
  VoskDbTest::SetUp();
  SetServiceDword(L"PVCC Report Level", 11);
  SetUpServiceLog(window.handle());
}

void CommsDbTest::Execute(const std::wstring& statement) { db().execute(statement); }

void CommsDbTest::InsertMasterAndParameters(const std::wstring& masterPath, const std::wstring& user,
                                            const std::wstring& plainPassword) {
  // Parameters bind in placeholder order; both passwords are stored scrambled, and the FTP columns
  // get fixed values.
  db().execute(L"UPDATE SWREPS SET SWREPPATH = ?, SWREPUSR = ?, SWREPPWD = ?, FTPPATH = ?, FTPUSR = ?, FTPPWD = ? "
               L"WHERE SWREPID = 1",
               {masterPath, user, ScramblePassword(plainPassword), L"ftp.example", L"ftpuser", ScramblePassword(L"ftppw")});
}
