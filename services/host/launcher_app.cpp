/*
 * Runs as a command-line installer or remover, or as a service under the dispatcher. As a service,
 * ServiceMain registers Handler, and Initialize reports start pending and then running. Go then
 * runs the host window modally and calls StopServices once the window ends. m_statusLock guards
 * m_status, which SetStatus, Handler and Status all touch. m_windowLock guards m_hostWindow, so a
 * stop control can end the window while Go publishes or clears it.
 */
#include "services/host/launcher_app.h"

#include <QApplication>
#include <cerrno>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/registry/registry.h"
#include "platform/service/service_control.h"
#include "platform/text/text.h"
#include "platform/ui/message_box.h"
#include "platform/version/module_file.h"
#include "services/host/sheet_interface.h"
#include "services/pxeproxy/dhcp.h"

namespace {

namespace svc = tolmira::service;

// The longest each thread is waited for after its exit request. Client communications get the most
// time.
constexpr DWORD kTftpWaitMs = 1000;
constexpr DWORD kDhcpWaitMs = 1000;
constexpr DWORD kComWaitMs = 20000;
// The pause after a stop control has queued the window's EndDialog.
constexpr auto kStopRequestPause = std::chrono::milliseconds(1000);
// Controls below this value that the switch does not name are unsupported; from this value up they
// go to OnUserControl.
constexpr DWORD kFirstUserControl = 128;
constexpr const wchar_t* kDhcpServerService = L"Microsoft DHCP Server";
// The service name is appended to form the event source's registry key.
constexpr const wchar_t* kEventLogKey = L"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\";
constexpr DWORD kTypesSupported = 7;

// Set by the constructor and cleared only by the instance that set it.
CLauncherApp* g_instance = nullptr;

// A QApplication for the calling thread, unless one exists already.
class GuiSession {
 public:
  // A QApplication that already exists is reused. Only one made here is destroyed when the session
  // ends.
  GuiSession() {
    if (QApplication::instance() == nullptr) application_ = std::make_unique<QApplication>(argc_, argv_);
  }

 private:
  // argc_ and argv_ are declared before application_, so they are built before it and outlive it,
  // as QApplication requires.
  int argc_ = 1;
  char name_[20] = "tolmira_services";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> application_;
};

}  // namespace

bool ServiceExists(std::wstring_view name) {
  svc::ServiceManager manager;
  // A manager that cannot be opened also reads as "not installed".
  if (manager.open(svc::SC_MANAGER_ENUMERATE_SERVICE) != ERROR_SUCCESS) return false;
  svc::Service service;
  return service.open(manager, name, svc::SERVICE_QUERY_CONFIG) == ERROR_SUCCESS;
}

const svc::MessageTable& LauncherEventMessages() {
  // %1 and %2 are filled from the strings that WriteEventLog passes.
  static const svc::MessageTable messages = {
      {100, L"The %1 service was installed.\r\n"},
      {101, L"The %1 service was removed.\r\n"},
      {102, L"The %1 service could not be removed.\r\n"},
      {103, L"The control handler could not be installed.\r\n"},
      {104, L"The initialization process failed.\r\n"},
      {105, L"The service was started.\r\n"},
      {106, L"The service received an unsupported request.\r\n"},
      {107, L"Debug: %1\r\n"},
      {108, L"The service was stopped.\r\n"},
      {109, L"The Tolmira %1 experienced a fatal error: %2\r\n"},
      {110, L"The Tolmira %1 produced a warning: %2\r\n"},
  };
  return messages;
}

bool StopServices(const ServiceEntries& entries, ServiceThreads& threads) {
  // Every exit request is made before any wait, so all threads wind down at the same time. The
  // worst case is about 22 seconds of waiting in total.
  if (entries.signalComExit != nullptr) entries.signalComExit();
  if (entries.setDhcpExitFlag != nullptr) entries.setDhcpExitFlag(true);
  if (entries.setTftpExitFlag != nullptr) entries.setTftpExitFlag(true);
  if (entries.isImporterAlive != nullptr && entries.stopImporter != nullptr && entries.isImporterAlive()) {
    entries.stopImporter();
  }
  // All three waits run even when an earlier one times out, because each result is kept apart and
  // joined only at the end.
  const bool tftpEnded = threads.WaitOrAbandon(SERVICE_THREAD_TFTP, kTftpWaitMs);
  const bool dhcpEnded = threads.WaitOrAbandon(SERVICE_THREAD_DHCP, kDhcpWaitMs);
  const bool comEnded = threads.WaitOrAbandon(SERVICE_THREAD_COM, kComWaitMs);
  // Handles are closed even for threads that were given up on.
  threads.CloseAll();
  return tftpEnded && dhcpEnded && comEnded;
}

// The status starts stopped and accepts only the stop control.
CLauncherApp::CLauncherApp(const ServiceEntries& entries) : m_entries(entries) {
  m_status.dwServiceType = svc::SERVICE_WIN32_OWN_PROCESS;
  m_status.dwCurrentState = svc::SERVICE_STOPPED;
  m_status.dwControlsAccepted = svc::SERVICE_ACCEPT_STOP;
  g_instance = this;
}

CLauncherApp::~CLauncherApp() {
  m_eventSource.close();
  if (g_instance == this) g_instance = nullptr;
}

CLauncherApp* CLauncherApp::Instance() { return g_instance; }

svc::SERVICE_STATUS CLauncherApp::Status() const {
  // Returns a copy, so callers never hold the lock.
  const std::lock_guard guard(m_statusLock);
  return m_status;
}

CSheetInterface* CLauncherApp::HostWindow() const {
  const std::lock_guard guard(m_windowLock);
  return m_hostWindow;
}

ProxyDatabase& CLauncherApp::SettingsDatabase() { return ProgramProxyDatabase(); }

void CLauncherApp::ShowResult(const std::wstring& message, bool suppressed) {
  if (suppressed) return;
  // A message box needs an application object even when the program runs from a command line.
  GuiSession gui;
  tolmira::ui::MessageBox(nullptr, message, m_serviceName, tolmira::ui::MB_OK);
}

std::wstring CommandLineArguments(int argc, const char* const* argv) {
  std::string arguments;
  // Starts at 1 so the program path is skipped. For example, prog -u -s gives "-u -s".
  for (int index = 1; index < argc; ++index) {
    if (index > 1) arguments += ' ';
    arguments += argv[index];
  }
  return tolmira::text::widen(arguments);
}

bool CLauncherApp::InitInstance(std::wstring_view arguments) {
  // Upper case lets -u and -U match alike. Both options are found anywhere in the text, not only
  // as separate words.
  const std::wstring upper = tolmira::text::to_upper(arguments);
  const bool suppressed = upper.find(L"-S") != std::wstring::npos;
  if (upper.find(L"-U") == std::wstring::npos) {
    if (IsServiceInstalled()) {
      RunDispatcher();
      return false;
    }
    ShowResult(InstallService() ? L"The Tolmira Service has been installed." : L"Install failed.", suppressed);
    return false;
  }
  if (!ServiceExists(m_serviceName)) {
    ShowResult(L"Could not uninstall, because service is not installed.", suppressed);
  } else {
    ShowResult(RemoveService() ? L"Tolmira Server has been uninstalled." : L"Uninstall failed.", suppressed);
  }
  return false;
}

bool CLauncherApp::InstallService() {
  svc::ServiceConfig config;
  config.service_name = m_serviceName;
  config.display_name = m_serviceName;
  config.service_type = svc::SERVICE_WIN32_OWN_PROCESS | svc::SERVICE_INTERACTIVE_PROCESS;
  config.start_type = svc::SERVICE_AUTO_START;
  config.error_control = svc::SERVICE_ERROR_NORMAL;
  // The same program path serves as the service binary and as the event message file.
  const std::wstring program = tolmira::version::program_file().value_or(std::filesystem::path()).wstring();
  config.binary_path_name = program;
  // The service depends on the DHCP server service only when that service is installed on this
  // machine.
  if (ServiceExists(kDhcpServerService)) config.dependencies = {kDhcpServerService};
  config.systemd_unit = true;

  svc::ServiceManager manager;
  if (manager.open(svc::SC_MANAGER_ALL_ACCESS) != ERROR_SUCCESS) return false;
  svc::Service service;
  if (service.create(manager, config, svc::SERVICE_ALL_ACCESS) != ERROR_SUCCESS) return false;
  service.set_description(m_serviceName + L" Administrative Software");
  service.close();

  tolmira::registry::Key source;
  if (source.create(tolmira::registry::HKEY_LOCAL_MACHINE, kEventLogKey + m_serviceName) != ERROR_SUCCESS) {
    return false;
  }
  source.set_expand_string(L"EventMessageFile", program);
  source.set_dword(L"TypesSupported", kTypesSupported);
  // Event 100 is reported through the source that was just registered.
  WriteEventLog(svc::EVENTLOG_INFORMATION_TYPE, 100, {m_serviceName});
  return true;
}

bool CLauncherApp::RemoveService() {
  svc::ServiceManager manager;
  if (manager.open(svc::SC_MANAGER_ALL_ACCESS) != ERROR_SUCCESS) return false;
  svc::Service service;
  if (service.open(manager, m_serviceName, svc::DELETE) != ERROR_SUCCESS) return false;
  if (service.remove() == ERROR_SUCCESS) {
    WriteEventLog(svc::EVENTLOG_INFORMATION_TYPE, 101, {m_serviceName});
    return true;
  }
  WriteEventLog(svc::EVENTLOG_ERROR_TYPE, 102, {m_serviceName});
  return false;
}

void CLauncherApp::WriteEventLog(WORD type, DWORD eventId, const std::vector<std::wstring>& strings) {
  // The source opens on the first report. If opening fails, the event is dropped.
  if (!m_eventSource.is_open() && m_eventSource.open(m_serviceName, LauncherEventMessages()) != ERROR_SUCCESS) {
    return;
  }
  constexpr std::size_t kMostStrings = 3;
  const std::size_t count = std::min(strings.size(), kMostStrings);
  // At most three strings are passed, and any extra ones are dropped.
  m_eventSource.report(type, 0, eventId, std::vector<std::wstring>(strings.begin(), strings.begin() + count));
}

LONG CLauncherApp::RunDispatcher() {
  // Blocks while the service runs; ServiceMain is reached through the lambda.
  return svc::StartServiceCtrlDispatcher(
      {{m_serviceName, [this](const std::vector<std::wstring>& arguments) { ServiceMain(arguments); }, {}}});
}

void CLauncherApp::SetStatus(DWORD state) {
  svc::SERVICE_STATUS status;
  {
    const std::lock_guard guard(m_statusLock);
    m_status.dwCurrentState = state;
    // The status is copied under the lock and reported after the lock is released.
    status = m_status;
  }
  svc::SetServiceStatus(m_statusHandle, status);
}

void CLauncherApp::ServiceMain(const std::vector<std::wstring>& /*arguments*/) {
  {
    const std::lock_guard guard(m_statusLock);
    // Start pending is only recorded here. It cannot be reported until registration has filled
    // m_statusHandle.
    m_status.dwCurrentState = svc::SERVICE_START_PENDING;
  }
  if (svc::RegisterServiceCtrlHandler(m_serviceName, [this](DWORD control) { Handler(control); }, m_statusHandle) !=
      ERROR_SUCCESS) {
    // Without a handler no status can be reported, so event 103 is the only trace of the failure.
    WriteEventLog(svc::EVENTLOG_ERROR_TYPE, 103);
    return;
  }
  if (Initialize()) {
    {
      const std::lock_guard guard(m_statusLock);
      m_status.dwWin32ExitCode = 0;
      m_status.dwCheckPoint = 0;
      m_status.dwWaitHint = 0;
    }
    m_running = true;
    Go();
  }
  // Reached after Go returns, that is, once the window has ended and the threads have been
  // stopped.
  SetStatus(svc::SERVICE_STOPPED);
}

bool CLauncherApp::Initialize() {
  SetStatus(svc::SERVICE_START_PENDING);
  const bool initialised = OnInit();
  {
    const std::lock_guard guard(m_statusLock);
    // errno is recorded as the exit code whatever OnInit returned.
    m_status.dwWin32ExitCode = static_cast<DWORD>(errno);
    m_status.dwCheckPoint = 0;
    m_status.dwWaitHint = 0;
  }
  if (!initialised) {
    WriteEventLog(svc::EVENTLOG_ERROR_TYPE, 104);
    SetStatus(svc::SERVICE_STOPPED);
    return false;
  }
  WriteEventLog(svc::EVENTLOG_INFORMATION_TYPE, 105);
  SetStatus(svc::SERVICE_RUNNING);
  return true;
}

void CLauncherApp::Handler(DWORD control) {
  switch (control) {
    case svc::SERVICE_CONTROL_STOP: {
      // Stop pending is set first, so a Go that has not yet published its window sees it and skips
      // the window.
      SetStatus(svc::SERVICE_STOP_PENDING);
      OnStop();
      bool windowOpen = false;
      {
        const std::lock_guard guard(m_windowLock);
        if (m_hostWindow != nullptr) {
          windowOpen = true;
          CSheetInterface* window = m_hostWindow;
          // EndDialog is queued to run on the window's own thread. The lock keeps Go from clearing
          // the pointer in the meantime.
          QMetaObject::invokeMethod(window, [window] { window->EndDialog(0); }, Qt::QueuedConnection);
        }
      }
      if (windowOpen) std::this_thread::sleep_for(kStopRequestPause);
      m_running = false;
      break;
    }
    case svc::SERVICE_CONTROL_PAUSE: OnPause(); break;
    case svc::SERVICE_CONTROL_CONTINUE: OnContinue(); break;
    case svc::SERVICE_CONTROL_INTERROGATE: OnInterrogate(); break;
    case svc::SERVICE_CONTROL_SHUTDOWN: OnShutdown(); break;
    default:
      // Event 106 covers unnamed controls below 128 and user controls that OnUserControl declines.
      if (control < kFirstUserControl || !OnUserControl(control)) {
        WriteEventLog(svc::EVENTLOG_ERROR_TYPE, 106);
      }
      break;
  }
  // The current status is reported after every control, stop pending included.
  svc::SetServiceStatus(m_statusHandle, Status());
}

int CLauncherApp::Go() {
  GuiSession gui;
  {
    auto window = std::make_unique<CSheetInterface>(m_entries, m_threads, SettingsDatabase());
    bool stopRequested = false;
    {
      const std::lock_guard guard(m_windowLock);
      m_hostWindow = window.get();
      // Publishing the window and checking for a stop under one lock means a stop either finds the
      // window or is seen here.
      stopRequested = Status().dwCurrentState == svc::SERVICE_STOP_PENDING;
    }
    // A stop that came while the window was being built found no window to
    // end: the window is not run at all then.
    if (!stopRequested) window->DoModal();
    {
      const std::lock_guard guard(m_windowLock);
      // The pointer is cleared before the window is destroyed, so Handler cannot queue EndDialog
      // on a freed window.
      m_hostWindow = nullptr;
    }
    // StopServices runs only after the window has ended. Its result is not used, and Go returns 0.
    StopServices(m_entries, m_threads);
  }
  return 0;
}
