/*
 * Builds the host's property sheet with three log pages, a tray icon and menu, and a message
 * window whose procedure routes service-log, tray-state and hide messages. OnInitDialog finds the
 * local address and stores it through the settings. It then starts each enabled service thread and
 * the importer, hides the sheet and shows the running tray icon. Service lines reach OnServiceLog,
 * which echoes them outside the window, appends them to the page's buffer and hands a copy of the
 * page text to the page on the sheet's thread.
 */
#include "services/host/sheet_interface.h"

#include <QCloseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <chrono>
#include <ctime>
#include <thread>

#include "platform/text/format.h"
#include "platform/text/text.h"
#include "platform/ui/control_id.h"
#include "platform/ui/message_box.h"
#include "platform/version/module_file.h"
#include "services/common/host_address.h"
#include "services/common/service_log_target.h"

namespace {

// These are the ids of the sheet's standard buttons as FindControl looks them up; LayOutButtons
// hides all of them except OK, which becomes Hide.
constexpr int kApplyButton = 12321;
constexpr int kHelpButton = 9;
constexpr int kOkButton = 1;
constexpr int kCancelButton = 2;
// Hide takes the Help button's place, moved 8 pixels to the left.
constexpr int kHideButtonShift = 8;
constexpr int kImporterRetryMs = 1000;

// The icons: the window's, and the tray's while running and while paused.
QIcon MakeIcon(Qt::GlobalColor colour) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setBrush(colour);
  painter.drawEllipse(1, 1, 14, 14);
  return QIcon(pixmap);
}
QIcon WindowIcon() { return MakeIcon(Qt::darkBlue); }
QIcon RunningIcon() { return MakeIcon(Qt::darkGreen); }
QIcon PausedIcon() { return MakeIcon(Qt::darkYellow); }

// The id of the host's own lines in the journal, which no page shows.
constexpr WPARAM kHostLogId = 0;

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

}  // namespace

// The minor and build numbers run together, so version 3.1 build 7 gives "3.17"; the text is cut
// to 19 characters.
std::wstring ShortVersionText(const tolmira::version::VersionNumber& version) {
  constexpr std::size_t kVersionTextChars = 19;
  return tolmira::text::format(L"%d.%d%d", version.major, version.minor, version.build).substr(0, kVersionTextChars);
}

bool GetShortVersionText(std::wstring& text) {
  const std::optional<std::filesystem::path> program = tolmira::version::program_file();
  if (!program) return false;
  const tolmira::version::VersionResult version = tolmira::version::read_version_info(*program);
  if (version.status != tolmira::version::VersionStatus::ok) return false;
  text = ShortVersionText(version.info.file_version);
  return true;
}

CSheetInterface::CSheetInterface(const ServiceEntries& entries, ServiceThreads& threads, ProxyDatabase& proxyDatabase,
                                 QWidget* parent)
    : CResizablePropertySheet(L"Property Sheet", parent),
      m_entries(entries),
      m_threads(threads),
      m_pages{new CPageDHCP, new CPageTFTP, new CPageClientComm},
      m_settings(proxyDatabase) {
  // Pages are added as client communications, DHCP, then TFTP, a tab order that differs from the
  // LogPageIndex order used to index m_pages.
  AddPage(m_pages[LOG_PAGE_CLIENT_COMM]);
  AddPage(m_pages[LOG_PAGE_DHCP]);
  AddPage(m_pages[LOG_PAGE_TFTP]);
  setWindowIcon(WindowIcon());
  if (!GetShortVersionText(m_versionText)) m_versionText.clear();
  BuildTrayMenu();
  m_window = std::make_unique<tolmira::window::Window>(
      L"Tolmira Services Interface",
      [this](tolmira::window::HWND, UINT message, WPARAM wparam, LPARAM lparam) {
        return WindowProc(message, wparam, lparam);
      });
}

CSheetInterface::~CSheetInterface() {
  m_window->destroy();
  m_trayIcon.Remove();
}

CServiceLogPage& CSheetInterface::ServicePage(LogPageIndex index) const { return *m_pages[index]; }

LRESULT CSheetInterface::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    // For WM_SERVICE_LOG, the LPARAM carries a pointer to 8-bit text, which can be null.
    case WM_SERVICE_LOG: return OnServiceLog(wparam, reinterpret_cast<const char*>(lparam));
    case WM_TRAY_STATE: return OnTrayState(wparam);
    case WM_HIDE_SHEET: OnHideSheet(); return 0;
    default: return 0;
  }
}

void CSheetInterface::BuildTrayMenu() {
  m_trayMenu.setTitle(QStringLiteral("Tolmira"));
  QAction* display = m_trayMenu.addAction(QStringLiteral("&Display Window"), this, [this] { OnTrayDisplay(); });
  m_trayMenu.addSeparator();
  m_trayMenu.addAction(QStringLiteral("&Shutdown Tolmira"), this, [this] { OnTrayShutdown(); });
  m_trayMenu.setDefaultAction(display);
  m_trayIcon.SetContextMenu(&m_trayMenu);
  m_trayIcon.OnDoubleClick([this] { OnTrayDisplay(); });
}

LRESULT CSheetInterface::OnServiceLog(WPARAM id, const char* text) {
  const std::optional<LogPageIndex> page = ServiceLogBuffers::PageOfComponent(id);
  if (!page) return 0;
  // Null text becomes an empty line: nothing is echoed, the buffer is only trimmed, and the page
  // is refreshed with its current text.
  const std::wstring line = ServiceLogBuffers::FormatLine(text != nullptr ? text : "", LocalNow());
  m_echo.Write(id, line);
  std::wstring pageText = m_buffers.Append(*page, line);
  CServiceLogPage* target = m_pages[*page];
  // The text is copied into the lambda because the buffer can change before the page runs the
  // update.
  QMetaObject::invokeMethod(this, [target, pageText = std::move(pageText)] { target->SetText(pageText); });
  return 0;
}

LRESULT CSheetInterface::OnTrayState(WPARAM state) {
  // Only the running and share-not-connected states change the tray; the second one shows the
  // paused icon with a tooltip such as "Tolmira 3.17 Paused".
  if (state != kTrayRunning && state != kTrayShareNotConnected) return 0;
  const bool running = state == kTrayRunning;
  const std::wstring tooltip = L"Tolmira " + m_versionText + (running ? L" Running" : L" Paused");
  QMetaObject::invokeMethod(this, [this, running, tooltip] {
    m_trayIcon.Show(running ? RunningIcon() : PausedIcon(), tooltip);
  });
  return 0;
}

void CSheetInterface::OnShellRestarted() { tolmira::window::SendMessage(Handle(), WM_TRAY_STATE, kTrayRunning, 0); }

void CSheetInterface::OnHideSheet() {
  // The call is queued, so the hide runs later from the sheet's event loop rather than inside the
  // message handler.
  QMetaObject::invokeMethod(this, [this] { hide(); }, Qt::QueuedConnection);
}

void CSheetInterface::OnTrayDisplay() {
  if (isMinimized()) {
    showNormal();
  } else {
    show();
  }
}

void CSheetInterface::OnTrayShutdown() { EndDialog(0); }

// The close is ignored so that a close request never ends the sheet; the tray's Shutdown entry
// ends it instead.
void CSheetInterface::closeEvent(QCloseEvent* event) { event->ignore(); }

void CSheetInterface::Log(WPARAM id, const std::wstring& text) {
  const std::string bytes = tolmira::text::narrow(text);
  // The host's own lines take the same WM_SERVICE_LOG path as the services' lines, after being
  // narrowed to 8 bits.
  tolmira::window::SendMessage(Handle(), WM_SERVICE_LOG, id, reinterpret_cast<LPARAM>(bytes.c_str()));
}

void CSheetInterface::LayOutButtons() {
  using tolmira::ui::FindControl;
  FindControl(this, kApplyButton)->hide();
  QWidget* help = FindControl(this, kHelpButton);
  const QRect helpRect = help->geometry();
  help->hide();
  auto* hide = static_cast<QPushButton*>(FindControl(this, kOkButton));
  hide->setText(QStringLiteral("&Hide"));
  hide->setGeometry(helpRect.translated(-kHideButtonShift, 0));
  hide->show();
  FindControl(this, kCancelButton)->hide();
  // Hide is anchored to the right edge so that OnSize keeps it in place as the sheet is resized.
  m_resizer.Add(hide, ANCHOR_RIGHT);
}

void CSheetInterface::OnSize() {
  CResizablePropertySheet::OnSize();
  m_resizer.Resize(this);
}

void CSheetInterface::StartService(ServiceThreadIndex thread, ServiceEntries::ThreadEntry entry, bool enabled,
                                   LogPageIndex page, WPARAM logId, const std::wstring& startedLine,
                                   const wchar_t* disabledLine) {
  // A missing entry or an already running thread also takes the disabled branch: the page is
  // marked off and the disabled line is logged.
  if (enabled && entry != nullptr && !m_threads.Exists(thread)) {
    m_threads.Start(thread, entry, Handle());
    m_pages[page]->SetServiceEnabled(true);
    Log(logId, startedLine);
  } else {
    m_pages[page]->SetServiceEnabled(false);
    Log(logId, disabledLine);
  }
}

void CSheetInterface::StartImporter() {
  if (m_entries.startImporter == nullptr) return;
  m_entries.startImporter(Handle());
  // If the importer does not report itself alive, it is started once more after one second, and
  // the second result is not checked.
  if (m_entries.isImporterAlive != nullptr && !m_entries.isImporterAlive()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kImporterRetryMs));
    m_entries.startImporter(Handle());
  }
}

bool CSheetInterface::OnInitDialog() {
  const bool result = CResizablePropertySheet::OnInitDialog();
  setWindowTitle(QStringLiteral("Tolmira Services Interface"));
  const bool visible = isVisible();
  setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  if (visible) show();  // new window flags hide a shown window
  LayOutButtons();
  // An empty line for each id from 1 to 4 refreshes each page from its buffer; ids 3 and 4 both
  // land on the client communications page.
  for (WPARAM id = 1; id <= 4; ++id) tolmira::window::SendMessage(Handle(), WM_SERVICE_LOG, id, 0);

  DWORD address = 0;
  if (GetLocalIPAddress(address) != 0) {
    tolmira::ui::MessageBox(this, L"Cannot determine local IP address", L"", tolmira::ui::MB_OK);
    // The window stays until a stop: said once where an administrator
    // without the window looks, so that the idle host is not a mystery.
    m_echo.Write(kHostLogId,
                 ServiceLogBuffers::FormatLine("No local IPv4 address: no service is started; the host waits for "
                                               "its stop.", LocalNow()),
                 tolmira::service::EVENTLOG_ERROR_TYPE);
    // No service, importer or tray icon is started on this path, and the sheet is not hidden.
    return false;
  }
  m_localAddress = IPToText(address);
  // The address is stored as this ip and ip in effect, and every setting is saved, before any
  // service thread starts.
  m_settings.TakeLocalAddress(m_localAddress);

  StartService(SERVICE_THREAD_TFTP, m_entries.tftpService, m_settings.m_tftpEnabled, LOG_PAGE_TFTP,
               LOG_COMPONENT_TFTP, L"Root Dir: " + m_settings.m_rootPath, L"TFTP Disabled");
  StartService(SERVICE_THREAD_DHCP, m_entries.dhcpService, m_settings.m_dhcpEnabled, LOG_PAGE_DHCP,
               LOG_COMPONENT_PXE_PROXY, L"Server IP: " + m_localAddress, L"DHCP Disabled");
  StartService(SERVICE_THREAD_COM, m_entries.comService, m_settings.m_comEnabled, LOG_PAGE_CLIENT_COMM,
               LOG_COMPONENT_CLIENT_COMMS, L"Communication Server IP: " + m_localAddress,
               L"Client Communications Disabled");
  m_pages[LOG_PAGE_CLIENT_COMM]->OnSetActive();

  StartImporter();
  tolmira::window::SendMessage(Handle(), WM_HIDE_SHEET, 0, 0);
  if (m_entries.setDatabaseLogWindow != nullptr) m_entries.setDatabaseLogWindow(Handle());
  // Called directly rather than through a message, to show the running icon and its tooltip.
  OnTrayState(kTrayRunning);
  return result;
}
