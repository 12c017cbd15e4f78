#pragma once
// What the service's tests share: a host window that records the service's
// log lines and tray states, a private platform root with the service's
// registry settings, and a Vosk database of each engine.
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "platform/window/window.h"
#include "testing/db/vosk_db_test.h"
#include "testing/netns/network_namespace.h"
#include "testing/temp_root.h"

// Boot-image fixtures: a field block as an image reserves it (the marker,
// "VERSION" with its version text, five '=' fields of 40 placeholder bytes
// each on lines of their own), and a hosts line of 31 placeholder bytes
// behind its marker.
std::string BootImageFieldBlock(const std::string& version = "1.00");
std::string BootImageHostsBlock();
// The five fields of the block whose marker is at or after `from`: each '='
// and the width of its field (20, 14, 15, 40, 40).
std::string BootImageFields(const std::string& image, std::size_t from = 0);
// The 31 bytes of the first hosts line.
std::string BootImageHostsLine(const std::string& image);
// What BootImageFields gives after a patch with these values.
std::string PatchedFields(const std::string& user, const std::string& password, const std::string& domain,
                          const std::string& share);

class HostWindow {
 public:
  HostWindow();
  tolmira::window::HWND handle() const { return m_window.handle(); }

  std::vector<std::string> Lines() const;
  // Whether a line holds `text`.
  bool Logged(const std::string& text) const;
  // Waits until a line holds `text` (at most a minute, a guard against a hang).
  bool WaitForLine(const std::string& text) const;
  // The wParam of every WM_TRAY_STATE received.
  std::vector<WPARAM> TrayStates() const;
  // Waits until `count` tray states have arrived (a minute at most).
  bool WaitForTrayStates(std::size_t count) const;

 private:
  mutable std::mutex m_lock;
  mutable std::condition_variable m_changed;
  std::vector<std::string> m_lines;
  std::vector<WPARAM> m_trayStates;
  tolmira::window::Window m_window;
};

// Sets a REG_DWORD or REG_SZ value under HKEY_LOCAL_MACHINE\SOFTWARE\Tolmira.
void SetServiceDword(const std::wstring& name, DWORD value);
void SetServiceString(const std::wstring& name, const std::wstring& value);

// Lets the remote-operations library listen on free ports (discovery
// replies, end-pause reports), so that tests may run side by side.
void UseFreeServicePorts();

// The service's base directory C:\Tolmira in the private root.
std::filesystem::path ServiceBaseFolder(const tolmira::testing::TempRoot& root);
// Writes db.ini into the base directory: "[Database]" and the lines.
void WriteDbIni(const tolmira::testing::TempRoot& root, const std::string& lines);
// Everything the service reads before it opens the database: the base
// directory, its db.ini naming the engine and the server, the shared
// database login, and free ports for its listeners.
void PrepareServiceStart(const tolmira::testing::TempRoot& root, tolmira::odbc::Engine engine,
                         const std::wstring& server, const std::wstring& user, const std::wstring& password);

// com_service on a thread of its own, stopped with SignalExit at the latest
// when the object goes; inside a network namespace when one is given (the
// threads it starts are then there too).
class RunningService {
 public:
  explicit RunningService(tolmira::window::HWND host,
                          const tolmira::net::testing::NetworkNamespace* inside = nullptr);
  ~RunningService();
  RunningService(const RunningService&) = delete;
  RunningService& operator=(const RunningService&) = delete;
  // SignalExit, then the exit code of com_service.
  unsigned Stop();

 private:
  std::future<unsigned> m_exit;
};

// A database test of the service: a private root (with every log line
// switched on), the host window as the service's log target, and the
// system's schema on each engine.
class CommsDbTest : public VoskDbTest {
 protected:
  void SetUp() override;

  // Runs one statement on the test database.
  void Execute(const std::wstring& statement);
  // Fills the MASTER repository's row (id 1, which the schema seeds).
  void InsertMasterAndParameters(const std::wstring& masterPath, const std::wstring& user,
                                 const std::wstring& plainPassword);

  tolmira::testing::TempRoot root;
  HostWindow window;
};
