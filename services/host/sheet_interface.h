#pragma once
// The main window of the service host: a resizable property sheet with a
// read-only log page per service, hidden behind a tray icon. When it
// initialises it learns the local address and starts the service threads
// and the importer; the libraries log to it with WM_SERVICE_LOG and the
// client communications report their state with WM_TRAY_STATE.
#include <QMenu>
#include <memory>
#include <string>

#include "platform/base/win_types.h"
#include "platform/ui/resizable_property_sheet.h"
#include "platform/ui/tray_icon.h"
#include "platform/version/version_info.h"
#include "platform/window/window.h"
#include "services/comms/Tremick.h"
#include "services/host/host_pages.h"
#include "services/host/service_entries.h"
#include "services/host/service_log_buffers.h"
#include "services/host/service_log_echo.h"
#include "services/host/service_settings.h"
#include "services/host/service_threads.h"

class ProxyDatabase;

inline constexpr UINT WM_HIDE_SHEET = tolmira::window::WM_USER + 2;  // 0x402
inline constexpr WPARAM kTrayRunning = 0;

class CSheetInterface : public CResizablePropertySheet {
 public:
  // Reads the settings (which may end the process, see CServiceSettings).
  CSheetInterface(const ServiceEntries& entries, ServiceThreads& threads, ProxyDatabase& proxyDatabase,
                  QWidget* parent = nullptr);
  // Stops receiving messages; the settings are written back and the tray
  // icon removed.
  ~CSheetInterface() override;

  // The window that the services log to.
  tolmira::window::HWND Handle() const { return m_window->handle(); }

  // Appends a log line to the page of the component id; returns 0.
  LRESULT OnServiceLog(WPARAM id, const char* text);
  // 0 shows the running icon, 211 the paused one; other values change
  // nothing. Returns 0.
  LRESULT OnTrayState(WPARAM state);
  void OnHideSheet();
  void OnTrayDisplay();
  void OnTrayShutdown();
  // The desktop's notification area came back: the icon shows running.
  void OnShellRestarted();

  CServiceSettings& Settings() { return m_settings; }
  CServiceLogPage& ServicePage(LogPageIndex index) const;
  const tolmira::ui::TrayIcon& TrayIcon() const { return m_trayIcon; }
  const std::wstring& VersionText() const { return m_versionText; }
  QMenu& TrayMenu() { return m_trayMenu; }

 protected:
  bool OnInitDialog() override;
  void OnSize() override;
  // The Hide button and the Return key hide the sheet; Escape and the
  // window's close do nothing: only the tray menu or a stop ends it.
  void accept() override { OnHideSheet(); }
  void reject() override {}
  void closeEvent(QCloseEvent* event) override;

 private:
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam);
  void LayOutButtons();
  void BuildTrayMenu();
  void StartService(ServiceThreadIndex thread, ServiceEntries::ThreadEntry entry, bool enabled,
                    LogPageIndex page, WPARAM logId, const std::wstring& startedLine,
                    const wchar_t* disabledLine);
  void Log(WPARAM id, const std::wstring& text);
  void StartImporter();

  const ServiceEntries m_entries;
  ServiceThreads& m_threads;
  tolmira::ui::TrayIcon m_trayIcon;
  std::wstring m_versionText;
  CServiceLogPage* m_pages[3];  // owned by the tab control
  CServiceSettings m_settings;
  CDlgItemResizer m_resizer;
  ServiceLogBuffers m_buffers;  // touched under the window's lock only
  ServiceLogEcho m_echo{!ServiceLogEcho::StandardErrorIsTheJournal()};
  QMenu m_trayMenu;
  std::wstring m_localAddress;
  std::unique_ptr<tolmira::window::Window> m_window;
};

// "%d.%d%d" of a version's first three parts: 3.0.2.x gives "3.02".
std::wstring ShortVersionText(const tolmira::version::VersionNumber& version);
// The program's own version as ShortVersionText; false when it cannot be
// read.
bool GetShortVersionText(std::wstring& text);
