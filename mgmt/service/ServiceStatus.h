#pragma once
// The status reports of one service of the program: shared-process type;
// no control accepted while the start is pending, afterwards stop, pause
// and continue, and shutdown.
#include <mutex>
#include <string_view>

#include "platform/service/dispatcher.h"

class ServiceStatus {
 public:
  // Registers the service's control handler: 0 or the platform's error.
  LONG Register(std::wstring_view name, tolmira::service::HandlerFunction handler);
  // Reports the state: 0 or the platform's error.
  LONG Report(DWORD state, DWORD exitCode = 0, DWORD checkPoint = 0, DWORD waitHint = 0);
  // Reports the start as pending at the checkpoint: true; when that
  // cannot be reported, reports the service stopped with the platform's
  // error as its exit code and returns false.
  bool ReportStartPending(DWORD checkPoint);
  // Reports the current state again.
  void ReportCurrent();
  DWORD State() const;

 private:
  mutable std::mutex lock_;
  tolmira::service::SERVICE_STATUS_HANDLE handle_ = 0;
  DWORD state_ = tolmira::service::SERVICE_START_PENDING;
};
