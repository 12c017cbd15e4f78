#pragma once
// The service host program's application: installs or removes itself as
// the service "Tolmira" when run from a command line, and, run by the
// service manager, shows the host window until it ends and then stops the
// service threads in a fixed order.
#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/win_types.h"
#include "platform/service/dispatcher.h"
#include "platform/service/event_log.h"
#include "platform/service/service_types.h"
#include "services/host/service_entries.h"
#include "services/host/service_threads.h"

class CSheetInterface;
class ProxyDatabase;

// True when the service of that name is installed.
bool ServiceExists(std::wstring_view name);

// The event messages of the program (ids 100 to 110).
const tolmira::service::MessageTable& LauncherEventMessages();

// The stop sequence once the host window has ended: SignalExit, the exit
// flags of the PXE proxy and TFTP, the importer's stop when it runs, then
// waits of 1000, 1000 and 20000 ms for the TFTP, PXE proxy and client
// communications threads; a thread still running then is given up on.
// True when every thread ended within its limit.
bool StopServices(const ServiceEntries& entries, ServiceThreads& threads);

// The arguments of a program's command line, joined by blanks. The program
// path is left out, so that a folder name such as "my-utils" cannot act as a
// "-U" and remove the service.
std::wstring CommandLineArguments(int argc, const char* const* argv);

class CLauncherApp {
 public:
  explicit CLauncherApp(const ServiceEntries& entries);
  virtual ~CLauncherApp();
  CLauncherApp(const CLauncherApp&) = delete;
  CLauncherApp& operator=(const CLauncherApp&) = delete;

  // The one instance, for the service callbacks.
  static CLauncherApp* Instance();

  // The start-up decision on the command line's arguments: "-U" anywhere
  // removes the service, otherwise an installed service runs under the
  // dispatcher and a missing one is installed; "-S" anywhere keeps the
  // result message from being shown. Always false.
  bool InitInstance(std::wstring_view arguments);

  bool IsServiceInstalled() const { return ServiceExists(m_serviceName); }
  bool InstallService();
  bool RemoveService();
  // Reports an event (1 error, 4 information) with up to three strings.
  void WriteEventLog(WORD type, DWORD eventId, const std::vector<std::wstring>& strings = {});
  LONG RunDispatcher();
  void ServiceMain(const std::vector<std::wstring>& arguments);
  void SetStatus(DWORD state);
  bool Initialize();
  void Handler(DWORD control);

  // Runs the host window, then the stop sequence; returns 0.
  virtual int Go();
  virtual bool OnInit() { return true; }
  virtual void OnStop() {}
  virtual void OnInterrogate() {}
  virtual void OnPause() {}
  virtual void OnContinue() {}
  virtual void OnShutdown() {}
  virtual bool OnUserControl(DWORD /*control*/) { return false; }

  const std::wstring& ServiceName() const { return m_serviceName; }
  tolmira::service::SERVICE_STATUS Status() const;
  bool Running() const { return m_running.load(); }
  // The open host window, or null.
  CSheetInterface* HostWindow() const;

 protected:
  // The database that the window's settings take the TFTP root from.
  virtual ProxyDatabase& SettingsDatabase();

 private:
  void ShowResult(const std::wstring& message, bool suppressed);

  const ServiceEntries m_entries;
  const std::wstring m_serviceName = L"Tolmira";
  tolmira::service::SERVICE_STATUS_HANDLE m_statusHandle = 0;
  mutable std::mutex m_statusLock;
  tolmira::service::SERVICE_STATUS m_status;
  std::atomic<bool> m_running{false};
  tolmira::service::EventSource m_eventSource;
  mutable std::mutex m_windowLock;
  CSheetInterface* m_hostWindow = nullptr;
  ServiceThreads m_threads;
};
