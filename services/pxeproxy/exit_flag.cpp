#include "services/pxeproxy/exit_flag.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "services/pxeproxy/dhcp.h"

namespace {

std::atomic<bool> exitFlag{false};
std::mutex wakeupMutex;
std::vector<tolmira::net::Interrupter*> wakeups;  // guarded by wakeupMutex

}  // namespace

void SetDHCPExitFlag(bool flag) {
  std::lock_guard lock(wakeupMutex);
  exitFlag.store(flag);
  if (flag) {
    for (auto* interrupter : wakeups) interrupter->interrupt();
  }
}

bool GetDHCPExitFlag() { return exitFlag.load(); }

ExitFlagWakeup::ExitFlagWakeup(tolmira::net::Interrupter& interrupter) : interrupter_(interrupter) {
  std::lock_guard lock(wakeupMutex);
  wakeups.push_back(&interrupter_);
  if (exitFlag.load()) interrupter_.interrupt();
}

ExitFlagWakeup::~ExitFlagWakeup() {
  std::lock_guard lock(wakeupMutex);
  wakeups.erase(std::remove(wakeups.begin(), wakeups.end(), &interrupter_), wakeups.end());
}
