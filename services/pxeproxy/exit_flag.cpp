/*
 * Holds one process-wide exit flag and the list of live ExitFlagWakeup objects. Setting the flag
 * true calls each registered wake function while holding the same mutex that registration and
 * removal take. Because of that, a wakeup destroyed on another thread is never called after its
 * destructor returns.
 */
#include "services/pxeproxy/exit_flag.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "services/pxeproxy/dhcp.h"

namespace {

std::atomic<bool> exitFlag{false};
std::mutex wakeupMutex;
std::vector<ExitFlagWakeup*> wakeups;  // guarded by wakeupMutex

}  // namespace

void SetDHCPExitFlag(bool flag) {
  std::lock_guard lock(wakeupMutex);
  // The flag is stored under the lock, so a wakeup being constructed either is already in the list
  // here or sees the flag set in its constructor; a stop is never missed.
  exitFlag.store(flag);
  if (flag) {
    for (ExitFlagWakeup* wakeup : wakeups) wakeup->Wake();
  }
}

bool GetDHCPExitFlag() { return exitFlag.load(); }

ExitFlagWakeup::ExitFlagWakeup(tolmira::net::Interrupter& interrupter)
    : ExitFlagWakeup([&interrupter] { interrupter.interrupt(); }) {}

ExitFlagWakeup::ExitFlagWakeup(std::function<void()> wake) : wake_(std::move(wake)) {
  std::lock_guard lock(wakeupMutex);
  wakeups.push_back(this);
  if (exitFlag.load()) Wake();
}

ExitFlagWakeup::~ExitFlagWakeup() {
  std::lock_guard lock(wakeupMutex);
  wakeups.erase(std::remove(wakeups.begin(), wakeups.end(), this), wakeups.end());
}
