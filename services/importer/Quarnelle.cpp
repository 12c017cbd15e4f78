// The importer's exports and its thread.
#include "services/importer/Quarnelle.h"

#include <algorithm>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>

#include "common/registry_access.h"
#include "common/service_config_names.h"
#include "platform/registry/registry.h"
#include "platform/sync/event.h"
#include "services/common/service_log.h"
#include "services/importer/FileImporter.h"

namespace {

using tolmira::sync::EventHandle;
using tolmira::sync::WAIT_TIMEOUT;

// Holds both the configuration path value and the minimum report level for the log.
constexpr const wchar_t* kImporterKey = L"SOFTWARE\\Tolmira\\Quarnelle";
constexpr const wchar_t* kReportLevelValue = L"Minimum Report Level";
// StopQuarnelle waits this long for the thread to finish.
constexpr DWORD kStopWaitMs = 30000;
// IsQuarnelleAlive counts the thread as alive only if it has not finished within this wait.
constexpr DWORD kAliveWaitMs = 100;
constexpr DWORD kMsPerSecond = 1000;

// The importer thread of the process. A thread that would not stop in time
// is given up on: it is detached and the process ends it when it exits.
struct ImporterThreadState {
  std::mutex lock;
  tolmira::window::HWND hostWindow = nullptr;
  std::thread thread;
  // Becomes ready when the thread function sets its promise, on each of its exits.
  std::shared_future<void> done;
  EventHandle shutdown;  // keeps the name alive as long as the thread handle

  void ReleaseThread() {
    // A joinable std::thread must be joined or detached before it is reassigned or destroyed, or
    // std::terminate is called. So a finished thread is joined and a running one is detached.
    if (!thread.joinable()) return;
    if (done.valid() && done.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
      thread.join();
    } else {
      thread.detach();
    }
  }
};

ImporterThreadState& ThreadState() {
  // The object is never destroyed, so StopOnUnload's destructor can still reach it during static
  // destruction.
  static auto* const state = new ImporterThreadState;  // reached while the library unloads
  return *state;
}

void ImporterThread(tolmira::window::HWND hostWindow, std::promise<void> done) {
  SetLogHwnd(hostWindow);
  SetLogComponentId(LOG_COMPONENT_IMPORTER);
  SetLogRegKey(kImporterKey);
  SetLogRegValue(kReportLevelValue);

  std::wstring configPath;
  // The path read here goes to ReadConfiguration, which ignores an empty or over-long path.
  ReadRegString(tolmira::registry::HKEY_LOCAL_MACHINE, kImporterKey, config_names::kImportConfigurationValue,
                configPath, kRegStringChars);

  LogMessage(LogLevel::debug, L"starting Quarnelle...");
  {
    FileImporter importer;
    if (!importer.ReadConfiguration(configPath)) {
      LogMessage(LogLevel::debug, L"error parsing initialization file - thread will terminate");
      done.set_value();
      return;
    }
    LogMessage(LogLevel::debug, L"default polling interval %ld seconds", static_cast<long>(importer.PollInterval()));
    LogMessage(LogLevel::debug, L"import directory: %s", importer.ImportDirectory());
    LogMessage(LogLevel::debug, L"base repository path: %s", importer.BaseRepositoryPath());

    // The event was created by StartQuarnelle; if it cannot be opened, the loop is skipped and the
    // thread ends.
    const EventHandle shutdown = tolmira::sync::OpenEvent(kQuarnelleShutdownEventName);
    // Waits for the poll interval in seconds, with a negative interval clamped to 0; for example,
    // 10 gives 10000 ms. A timeout starts a round, and a signal ends the loop. Refresh runs each
    // round, so changes to the interval or to polling in the database take effect.
    while (shutdown &&
           shutdown->wait(static_cast<DWORD>(std::max(importer.PollInterval(), 0)) * kMsPerSecond) ==
               WAIT_TIMEOUT) {
      importer.Refresh();
      if (importer.PollingOn()) {
        LogMessage(LogLevel::debug, L"signaled to poll...");
        importer.RunPass(shutdown);
      } else {
        LogMessage(LogLevel::debug, L"polling is disabled...");
      }
    }
  }
  // The importer is destroyed before this, so its database connection is closed by the time the
  // thread counts as done.
  done.set_value();
}

// Stops the thread when the library is unloaded.
struct StopOnUnload {
  ~StopOnUnload() {
    StopQuarnelle();
    ImporterThreadState& state = ThreadState();
    const std::lock_guard guard(state.lock);
    state.ReleaseThread();
  }
};

}  // namespace

extern "C" DWORD StartQuarnelle(tolmira::window::HWND hostWindow) {
  // Built on the first start, so the thread is stopped at static destruction.
  static StopOnUnload stopOnUnload;
  ImporterThreadState& state = ThreadState();
  const std::lock_guard guard(state.lock);
  state.hostWindow = hostWindow;
  // A manual-reset event, created unsignalled; the reset also clears a signal left by an earlier
  // stop.
  state.shutdown = tolmira::sync::CreateEvent(true, false, kQuarnelleShutdownEventName);
  state.shutdown->reset();
  // A previous thread is joined or detached before state.thread is assigned again.
  state.ReleaseThread();
  std::promise<void> done;
  std::shared_future<void> finished = done.get_future().share();
  try {
    state.thread = std::thread(ImporterThread, hostWindow, std::move(done));
  } catch (const std::system_error& error) {
    // When the thread cannot be created, the cleared future makes IsQuarnelleAlive report false,
    // and the system error code is returned.
    state.done = {};
    return static_cast<DWORD>(error.code().value());
  }
  state.done = std::move(finished);
  return 0;
}

extern "C" BOOL StopQuarnelle() {
  const EventHandle shutdown = tolmira::sync::OpenEvent(kQuarnelleShutdownEventName);
  // FALSE only when the event cannot be opened, as when StartQuarnelle never ran.
  if (!shutdown) return FALSE;
  shutdown->set();
  ImporterThreadState& state = ThreadState();
  std::shared_future<void> done;
  {
    const std::lock_guard guard(state.lock);
    done = state.done;
  }
  // The future is copied out and the wait happens outside the lock, so other calls are not
  // blocked. A timeout is only logged, and TRUE is still returned.
  if (done.valid() && done.wait_for(std::chrono::milliseconds(kStopWaitMs)) == std::future_status::timeout) {
    LogError(L"the importer thread did not end within %lu ms and is left to end with the process",
             static_cast<unsigned long>(kStopWaitMs));
  }
  return TRUE;
}

extern "C" BOOL IsQuarnelleAlive() {
  ImporterThreadState& state = ThreadState();
  std::shared_future<void> done;
  {
    const std::lock_guard guard(state.lock);
    // A thread never started, or already joined or detached, is not alive.
    if (!state.thread.joinable()) return FALSE;
    done = state.done;
  }
  return done.valid() && done.wait_for(std::chrono::milliseconds(kAliveWaitMs)) == std::future_status::timeout;
}
