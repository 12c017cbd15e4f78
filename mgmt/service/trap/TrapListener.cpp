#include "mgmt/service/trap/TrapListener.h"

#include <sys/resource.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "mgmt/service/trap/TrapWorkers.h"
#include "mgmt/snmp/log/ManagementLog.h"
#include "platform/snmp/mgmt_api.h"
#include "platform/snmp/trap_listener.h"
#include "platform/text/format.h"

namespace {

using tolmira::snmp::Trap;
using tolmira::text::format;

constexpr std::chrono::milliseconds kTrapWait{60000};
// The most urgent nice level, the nearest Linux has to a time-critical
// thread that is not real-time.
constexpr int kUrgentNiceLevel = -20;
// The kernel's buffer of the trap port: a burst of traps waits there until
// this thread reads them. The system's default loses some of a burst of
// 10,000 small traps; this size keeps them all.
constexpr std::size_t kTrapReceiveBuffer = 4 * 1024 * 1024;

struct ListenerState {
  std::mutex lock;
  std::condition_variable changed;
  std::thread thread;
  bool running = false;
  bool ready = false;
  bool paused = false;
  bool stopping = false;
  LONG error = 0;
  std::uint64_t dealtWith = 0;  // traps dropped on receipt or processed
  tolmira::snmp::TrapListener* listener = nullptr;
};

ListenerState& State() {
  static ListenerState state;
  return state;
}

void Log(const std::string& text) { DebugLog(text.c_str()); }

std::string Dotted(const tolmira::snmp::IpAddress& address) {
  const auto& o = address.octets;
  return format("%d.%d.%d.%d", o[0], o[1], o[2], o[3]);
}

// Whether the listener may take the next trap: not paused, not stopping.
bool Taking(ListenerState& state) {
  const std::lock_guard guard(state.lock);
  return !state.paused && !state.stopping;
}

// Waits while paused: false when the listener is to end.
bool AwaitTaking(ListenerState& state) {
  std::unique_lock guard(state.lock);
  state.changed.wait(guard, [&] { return !state.paused || state.stopping; });
  return !state.stopping;
}

void NoteTrapDealtWith() {
  ListenerState& state = State();
  const std::lock_guard guard(state.lock);
  ++state.dealtWith;
  state.changed.notify_all();
}

// A trap is taken only from the terminal it names as its sender: one whose
// agent address differs from the address it came from is dropped, so that
// no trap can point the address table at another address. The others go to
// the worker of their sender, which processes them in the order received.
void TakeTrap(const Trap& trap, TrapWorkers& workers) {
  const auto& o = trap.agentAddress.octets;
  Log(format("SnmpMgrGetTrap recvd: G:%d S:%d IP:%d.%d.%d.%d\n", static_cast<int>(trap.genericTrap),
             static_cast<int>(trap.specificTrap), o[0], o[1], o[2], o[3]));
  if (trap.agentAddress != trap.source) {
    Log(format("SnmpMgrGetTrap - agent address %s is not the sender %s: trap dropped", Dotted(trap.agentAddress),
               Dotted(trap.source)));
    NoteTrapDealtWith();
    return;
  }
  Log("Enqueueing Trap");
  if (!workers.Dispatch(trap)) {
    Log("SnmpMgrGetTrap - trap queue full: trap dropped");
    NoteTrapDealtWith();
  }
}

// The workers, started before this thread is made urgent so that they run
// at the ordinary priority: none (the error noted) when they cannot start.
std::unique_ptr<TrapWorkers> StartWorkers(LONG& error) {
  try {
    return std::make_unique<TrapWorkers>(NoteTrapDealtWith);
  } catch (const std::system_error&) {
    error = tolmira::snmp::kErrorNoMemory;
    return nullptr;
  }
}

void TrapListenThread() {
  ListenerState& state = State();
  LONG error = 0;
  const std::unique_ptr<TrapWorkers> workers = StartWorkers(error);
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kUrgentNiceLevel);
  tolmira::snmp::TrapListenOptions options;
  options.queueLimit = TrapQueue::kSlots;
  options.receiveBuffer = kTrapReceiveBuffer;
  tolmira::snmp::TrapListenResult registration;
  if (workers) {
    registration = tolmira::snmp::SnmpMgrTrapListen(options);
    error = registration.error;
  }
  {
    const std::lock_guard guard(state.lock);
    if (!registration.listener) {
      state.error = error;
      state.running = false;
      state.changed.notify_all();
      return;
    }
    state.listener = registration.listener.get();
    state.ready = true;
    state.changed.notify_all();
  }

  while (AwaitTaking(state)) {
    const auto wait = registration.listener->wait(kTrapWait);
    if (wait == tolmira::snmp::TrapListener::Wait::Stopped) break;
    while (Taking(state)) {
      std::optional<Trap> trap = tolmira::snmp::SnmpMgrGetTrap(*registration.listener);
      if (!trap) break;
      TakeTrap(*trap, *workers);
    }
  }

  const std::lock_guard guard(state.lock);
  state.listener = nullptr;
  state.ready = false;
  state.running = false;
  state.changed.notify_all();
}

}  // namespace

bool StartTrapListener() {
  ListenerState& state = State();
  const std::lock_guard guard(state.lock);
  if (state.running) return true;
  if (state.thread.joinable()) state.thread.join();  // a thread that has ended
  state.ready = false;
  state.paused = false;
  state.stopping = false;
  state.error = 0;
  state.dealtWith = 0;
  try {
    state.thread = std::thread(TrapListenThread);
  } catch (const std::system_error&) {
    return false;
  }
  state.running = true;
  return true;
}

bool TrapListenerRunning() {
  ListenerState& state = State();
  const std::lock_guard guard(state.lock);
  return state.running;
}

void PauseTrapListener() {
  ListenerState& state = State();
  const std::lock_guard guard(state.lock);
  state.paused = true;
}

void ContinueTrapListener() {
  ListenerState& state = State();
  const std::lock_guard guard(state.lock);
  state.paused = false;
  state.changed.notify_all();
}

bool TrapListenerPaused() {
  ListenerState& state = State();
  const std::lock_guard guard(state.lock);
  return state.paused;
}

bool WaitTrapListenerReady(std::chrono::milliseconds timeout) {
  ListenerState& state = State();
  std::unique_lock guard(state.lock);
  state.changed.wait_for(guard, timeout, [&] { return state.ready || !state.running; });
  return state.ready;
}

bool WaitTrapsDealtWith(std::uint64_t count, std::chrono::milliseconds timeout) {
  ListenerState& state = State();
  std::unique_lock guard(state.lock);
  return state.changed.wait_for(guard, timeout, [&] { return state.dealtWith >= count; });
}

LONG TrapListenerError() {
  ListenerState& state = State();
  const std::lock_guard guard(state.lock);
  return state.error;
}

std::size_t TrapListenerReceiveBuffer() {
  ListenerState& state = State();
  const std::lock_guard guard(state.lock);
  return state.listener != nullptr ? state.listener->receive_buffer() : 0;
}

void StopTrapListener() {
  ListenerState& state = State();
  std::thread ending;
  {
    const std::lock_guard guard(state.lock);
    state.stopping = true;
    if (state.listener != nullptr) state.listener->stop();
    state.changed.notify_all();
    ending.swap(state.thread);
  }
  if (ending.joinable()) ending.join();
}
