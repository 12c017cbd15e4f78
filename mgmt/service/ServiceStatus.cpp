/*
 * Keeps one service's status handle and last reported state under a mutex, so reports from the
 * control handler and from the service thread do not interleave. Register sets the handle that
 * every later Report uses, so it must come first.
 */
#include "mgmt/service/ServiceStatus.h"

#include <utility>

namespace {

namespace svc = tolmira::service;

constexpr DWORD kControlsAccepted =
    svc::SERVICE_ACCEPT_STOP | svc::SERVICE_ACCEPT_PAUSE_CONTINUE | svc::SERVICE_ACCEPT_SHUTDOWN;

}  // namespace

LONG ServiceStatus::Register(std::wstring_view name, svc::HandlerFunction handler) {
  svc::SERVICE_STATUS_HANDLE handle = 0;
  // The platform call runs outside the lock; the handle and the start-pending state are stored
  // even when registration fails.
  const LONG result = svc::RegisterServiceCtrlHandler(name, std::move(handler), handle);
  const std::lock_guard guard(lock_);
  handle_ = handle;
  state_ = svc::SERVICE_START_PENDING;
  return result;
}

LONG ServiceStatus::Report(DWORD state, DWORD exitCode, DWORD checkPoint, DWORD waitHint) {
  svc::SERVICE_STATUS status;
  status.dwServiceType = svc::SERVICE_WIN32_SHARE_PROCESS;
  status.dwCurrentState = state;
  status.dwControlsAccepted = state == svc::SERVICE_START_PENDING ? 0 : kControlsAccepted;
  status.dwWin32ExitCode = exitCode;
  status.dwCheckPoint = checkPoint;
  status.dwWaitHint = waitHint;
  const std::lock_guard guard(lock_);
  // The state is recorded before the platform call and kept even when that call fails, so
  // ReportCurrent repeats what was last asked.
  state_ = state;
  return svc::SetServiceStatus(handle_, status);
}

bool ServiceStatus::ReportStartPending(DWORD checkPoint) {
  constexpr DWORD kStartWaitHint = 5000;
  const LONG error = Report(svc::SERVICE_START_PENDING, 0, checkPoint, kStartWaitHint);
  if (error == 0) return true;
  Report(svc::SERVICE_STOPPED, static_cast<DWORD>(error));
  return false;
}

// Only the state is repeated; exit code, checkpoint and wait hint go out as 0.
void ServiceStatus::ReportCurrent() { Report(State()); }

DWORD ServiceStatus::State() const {
  const std::lock_guard guard(lock_);
  return state_;
}
