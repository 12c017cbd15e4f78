#pragma once
// The signals that control the services of a running dispatcher, received
// through a self-pipe: the signal handler only writes the signal's number
// into the pipe, and the dispatcher's thread reads it and does the work.
// The same pipe wakes the dispatcher when a service reports a status or its
// main returns.
//
//   SIGTERM, SIGINT  SERVICE_CONTROL_STOP
//   SIGUSR1          SERVICE_CONTROL_PAUSE
//   SIGUSR2          SERVICE_CONTROL_CONTINUE
//   SIGHUP           SERVICE_CONTROL_INTERROGATE
#include <signal.h>

#include <vector>

#include "platform/base/win_types.h"

namespace tolmira::service {

// The control a signal stands for.
DWORD control_for_signal(int signal_number);

// Installs the handlers of the signals above for its lifetime and restores
// the previous dispositions when destroyed. One at a time per process.
class SignalControls {
 public:
  SignalControls();
  ~SignalControls();
  SignalControls(const SignalControls&) = delete;
  SignalControls& operator=(const SignalControls&) = delete;

  // ERROR_SUCCESS, or why the pipe could not be made (no handler is then
  // installed).
  LONG error() const { return error_; }

  // Waits until a signal or a wake arrives, then returns the signals
  // received since the last call, oldest first (possibly none).
  std::vector<int> wait();

  // Wakes wait(); callable from any thread.
  static void wake();

 private:
  LONG error_ = ERROR_SUCCESS;
  std::vector<struct sigaction> previous_;
};

}  // namespace tolmira::service
