/*
 * Runs at most one discovery at a time on its own thread, with its state kept in one process-wide
 * record behind a mutex. StartDiscoverThread refuses while one runs, joins the finished thread,
 * and starts DiscoverThread with a new shared pass. DiscoverThread copies the stored parameters,
 * runs the passes of the mode and ends in Finish, which stores the pass's error and the state and
 * wakes AwaitDiscovery. StopDiscovery interrupts the current pass and joins its thread.
 */
#include "mgmt/service/discovery/Discovery.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "mgmt/service/discovery/DiscoveryPasses.h"
#include "mgmt/service/discovery/MacIpTable.h"
#include "mgmt/service/rpc/StoredParameters.h"

namespace {

struct DiscoveryState {
  std::mutex lock;
  std::condition_variable finished;
  int state = kDiscoveryFinished;
  ErrorStruct err{};
  // The pass is shared with the thread, so StopDiscovery can interrupt it while it runs.
  std::shared_ptr<DiscoveryPass> current;
  std::thread thread;
};

DiscoveryState& Discovery() {
  static DiscoveryState discovery;
  return discovery;
}

// Modes 0 to 3 get their own Begin/EndDiscoveryPass around the passes. Modes 4 to 6 get only the
// brackets the passes open themselves.
bool InsideOwnPass(int mode) { return mode >= 0 && mode <= 3; }

// The passes of the mode: false when a broadcast failed.
bool RunPasses(int mode, DiscoveryPass& pass) {
  switch (mode) {
    case 0:
    case 4:
      return DiscoverThreadBCast(pass);
    case 1:
    case 5:
      DiscoverThreadRangeWalk(pass);
      return true;
    case 2:
    case 6: {
      const bool broadcast = DiscoverThreadBCast(pass);
      if (!pass.Stopping()) DiscoverThreadRangeWalk(pass);
      return broadcast;
    }
    case 3:
      DiscoverThreadPreInit("PreInit.Txt", pass);
      return true;
    // Mode 7 never reaches here. Any other unknown mode runs nothing and finishes normally.
    default:
      return true;
  }
}

void Finish(const DiscoveryPass& pass, int state) {
  DiscoveryState& discovery = Discovery();
  const std::lock_guard guard(discovery.lock);
  discovery.err = pass.err;
  discovery.state = state;
  discovery.finished.notify_all();
}

void DiscoverThread(int mode, std::shared_ptr<DiscoveryPass> pass) {
  std::optional<InitCopy> parameters = StoredParameters();
  if (!parameters) {
    Finish(*pass, kDiscoveryFinished);
    return;
  }
  pass->parameters = std::move(*parameters);
  if (mode == 7) {
    ClearMacIpTable();
    Finish(*pass, kDiscoveryFinished);
    return;
  }
  if (InsideOwnPass(mode)) BeginDiscoveryPass();
  const bool broadcastDone = RunPasses(mode, *pass);
  if (InsideOwnPass(mode)) EndDiscoveryPass();
  Finish(*pass, broadcastDone ? kDiscoveryFinished : kDiscoveryBroadcastFailed);
}

}  // namespace

int StartDiscoverThread(int mode) {
  DiscoveryState& discovery = Discovery();
  const std::lock_guard guard(discovery.lock);
  if (discovery.state == kDiscoveryRunning) return 1;
  // The previous thread has finished: its last step set the state.
  if (discovery.thread.joinable()) discovery.thread.join();
  discovery.current = std::make_shared<DiscoveryPass>();
  discovery.err = {};
  discovery.state = kDiscoveryRunning;
  try {
    discovery.thread = std::thread(DiscoverThread, mode, discovery.current);
  } catch (const std::system_error&) {
    discovery.state = kDiscoveryFinished;
    return 0;
  }
  return 1;
}

int GetDiscoveryStatus(ErrorStruct* err) {
  DiscoveryState& discovery = Discovery();
  const std::lock_guard guard(discovery.lock);
  *err = discovery.err;
  return discovery.state;
}

bool AwaitDiscovery(std::chrono::milliseconds timeout) {
  DiscoveryState& discovery = Discovery();
  std::unique_lock guard(discovery.lock);
  return discovery.finished.wait_for(guard, timeout, [&] { return discovery.state != kDiscoveryRunning; });
}

void StopDiscovery() {
  DiscoveryState& discovery = Discovery();
  std::thread ending;
  {
    const std::lock_guard guard(discovery.lock);
    if (discovery.current) discovery.current->stop.interrupt();
    ending.swap(discovery.thread);
  }
  // The thread is joined outside the lock, because its Finish takes that lock.
  if (ending.joinable()) ending.join();
}
