/*
 * Runs the trap service. TrapSvcMain registers TrapSvcCtrlHandler, reports two start-pending
 * steps, starts the trap listener, reports running and then blocks on the stop event. The
 * handler's stop control sets that event, which lets the main function report stopped and return.
 * Pause and continue controls are forwarded to the listener. The status and the stop event are
 * function-local statics shared by both entry points.
 */
#include <condition_variable>
#include <iterator>
#include <mutex>

#include "mgmt/service/ConsoleMessage.h"
#include "mgmt/service/HovletServices.h"
#include "mgmt/service/ServiceStatus.h"
#include "mgmt/service/trap/TrapListener.h"
#include "mgmt/snmp/log/ManagementLog.h"
#include "platform/text/text.h"

namespace {

namespace svc = tolmira::service;

constexpr DWORD kStopWaitHint = 5000;
constexpr DWORD kPauseWaitHint = 1000;

// The stop event of the service (manual reset).
class StopEvent {
 public:
  void Reset() {
    const std::lock_guard guard(lock_);
    set_ = false;
  }
  void Set() {
    const std::lock_guard guard(lock_);
    set_ = true;
    changed_.notify_all();
  }
  void Wait() {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return set_; });
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool set_ = false;
};

ServiceStatus& Status() {
  static ServiceStatus status;
  return status;
}

StopEvent& Stop() {
  static StopEvent stop;
  return stop;
}

void SwitchFileLoggingOn() {
  const VisualDebugInfo fileLog{0, 1, 0, nullptr, 0, nullptr};
  SetVisualDebug(&fileLog);
}

}  // namespace

void TrapSvcMain(const std::vector<std::wstring>& arguments) {
  // The first element is skipped, and any later "-log", compared without regard to case, switches
  // file logging on.
  for (auto argument = std::next(arguments.begin()); argument < arguments.end(); ++argument) {
    if (tolmira::text::iequals(*argument, L"-log")) SwitchFileLoggingOn();
  }
  ServiceStatus& status = Status();
  // Without a handler nothing can be reported: the dispatcher records the
  // service as stopped when this returns.
  if (status.Register(kTrapServiceName, TrapSvcCtrlHandler) != 0) return;
  if (!status.ReportStartPending(1)) return;
  // The event is static and may still be set from an earlier run, so it is cleared before the
  // wait; otherwise this run would end at once.
  Stop().Reset();
  if (!status.ReportStartPending(2)) return;
  // Running is reported even when the listener failed to start; only the console message differs.
  ConsoleMessage("MGT_TrapSvc", StartTrapListener() ? "KDV Service Succeded" : "KDV Service Failed");
  status.Report(svc::SERVICE_RUNNING);
  Stop().Wait();
  status.Report(svc::SERVICE_STOPPED);
}

void TrapSvcCtrlHandler(DWORD control) {
  ServiceStatus& status = Status();
  switch (control) {
    case svc::SERVICE_CONTROL_STOP:
      status.Report(svc::SERVICE_STOP_PENDING, 0, 1, kStopWaitHint);
      Stop().Set();
      return;
    case svc::SERVICE_CONTROL_PAUSE:
      // A pause is reported only for a listener that runs and is not yet paused; otherwise the
      // control falls through and the current status is reported unchanged.
      if (TrapListenerRunning() && !TrapListenerPaused()) {
        status.Report(svc::SERVICE_PAUSE_PENDING, 0, 1, kPauseWaitHint);
        PauseTrapListener();
        status.Report(svc::SERVICE_PAUSED);
        return;
      }
      break;
    case svc::SERVICE_CONTROL_CONTINUE:
      if (TrapListenerPaused()) {
        ContinueTrapListener();
        status.Report(svc::SERVICE_CONTINUE_PENDING, 0, 1, kPauseWaitHint);
        status.Report(svc::SERVICE_RUNNING);
        return;
      }
      break;
    // Shutdown reports nothing and does not set the stop event.
    case svc::SERVICE_CONTROL_SHUTDOWN:
      return;
    default:
      break;
  }
  status.ReportCurrent();
}
