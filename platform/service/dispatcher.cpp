/*
 * Runs a table of service mains, each on its own thread, while the calling thread turns signals
 * into control-handler calls and keeps every service's status for the other entry points. All
 * shared state sits in one Run reached through g_run under g_mutex, and a handle packs the run's
 * generation with a slot index so that handles of a finished run are refused.
 * StartServiceCtrlDispatcher claims the run, starts the threads, then loops: it delivers the due
 * controls outside the lock, stops once every main has returned, and otherwise waits for a signal
 * or for a wake from SetServiceStatus or a returning main.
 */
#include "platform/service/dispatcher.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/service/event_log.h"
#include "platform/service/service_process.h"
#include "platform/service/signal_controls.h"
#include "platform/text/text.h"

namespace tolmira::service {
namespace {

// The dispatcher's record of one service.
struct Slot {
  std::wstring name;
  HandlerFunction handler;
  SERVICE_STATUS status;
  // Set when the main returns or its thread could not be created; the dispatcher loop ends once
  // every slot has it.
  bool main_returned = false;
  // A stop signal that could not be delivered yet, kept until the status accepts stop.
  bool stop_requested = false;
};

// The running dispatcher. Handles carry its generation, so that a handle of
// an earlier dispatcher is refused.
struct Run {
  std::uint64_t generation = 0;
  std::vector<Slot> slots;
};

std::mutex g_mutex;
Run* g_run = nullptr;  // guarded by g_mutex, as is everything it points to
std::uint64_t g_generation = 0;

constexpr unsigned kIndexBits = 16;
// index + 1 must fit in the low 16 bits, so a table holds at most 65535 services.
constexpr std::size_t kMaxServices = (1u << kIndexBits) - 1;

SERVICE_STATUS_HANDLE handle_of(const Run& run, std::size_t index) {
  // Adding 1 keeps every handle nonzero, 0 meaning none; for example generation 3 and index 0 give
  // 0x30001.
  return static_cast<SERVICE_STATUS_HANDLE>((run.generation << kIndexBits) | (index + 1));
}

Slot* slot_of(SERVICE_STATUS_HANDLE handle) {
  if (g_run == nullptr || (handle >> kIndexBits) != g_run->generation) return nullptr;
  const std::size_t index = handle & ((1u << kIndexBits) - 1);
  if (index == 0 || index > g_run->slots.size()) return nullptr;
  return &g_run->slots[index - 1];
}

Slot* slot_named(std::wstring_view name) {
  if (g_run == nullptr) return nullptr;
  const auto found = std::find_if(g_run->slots.begin(), g_run->slots.end(),
                                  [name](const Slot& slot) { return text::iequals(slot.name, name); });
  return found == g_run->slots.end() ? nullptr : &*found;
}

LONG check_table(const std::vector<SERVICE_TABLE_ENTRY>& table) {
  if (table.empty() || table.size() > kMaxServices) return ERROR_INVALID_PARAMETER;
  for (auto entry = table.begin(); entry != table.end(); ++entry) {
    const auto same_name = [&](const SERVICE_TABLE_ENTRY& other) {
      return text::iequals(other.service_name, entry->service_name);
    };
    // any_of looks only at the entries before this one, so the later of two names that are equal
    // without regard to case is refused.
    if (entry->service_name.empty() || !entry->service_main || std::any_of(table.begin(), entry, same_name)) {
      return ERROR_INVALID_PARAMETER;
    }
  }
  return ERROR_SUCCESS;
}

void log_failure(std::wstring_view service_name, const std::string& what) {
  write_system_log(EVENTLOG_ERROR_TYPE, log_line(service_name, text::widen(what)));
}

// Marks the service ended, as stopped when it did not say so itself.
void main_ended(std::size_t index, bool by_exception) {
  {
    std::lock_guard lock(g_mutex);
    Slot& slot = g_run->slots[index];
    slot.main_returned = true;
    // A main that reported SERVICE_STOPPED itself keeps the status and exit code it reported,
    // unless it threw.
    if (slot.status.dwCurrentState != SERVICE_STOPPED || by_exception) {
      slot.status.dwCurrentState = SERVICE_STOPPED;
      slot.status.dwControlsAccepted = 0;
      slot.status.dwCheckPoint = 0;
      slot.status.dwWaitHint = 0;
      if (by_exception) slot.status.dwWin32ExitCode = ERROR_EXCEPTION_IN_SERVICE;
    }
  }
  // The wake comes after the lock is released, so the dispatcher loop checks all_returned again.
  SignalControls::wake();
}

void run_main(const SERVICE_TABLE_ENTRY& entry, std::size_t index) {
  std::vector<std::wstring> arguments{entry.service_name};
  arguments.insert(arguments.end(), entry.arguments.begin(), entry.arguments.end());
  // This stays true unless the main returns normally, so both catch paths record an exception.
  bool by_exception = true;
  try {
    entry.service_main(arguments);
    by_exception = false;
  } catch (const std::exception& e) {
    log_failure(entry.service_name, std::string("the service ended with an exception: ") + e.what());
  } catch (...) {
    log_failure(entry.service_name, "the service ended with an exception");
  }
  main_ended(index, by_exception);
}

bool can_take(const Slot& slot, DWORD control) {
  const DWORD state = slot.status.dwCurrentState;
  // There is no control before a handler is registered, after the main has returned, or once a
  // stop is pending or done.
  if (!slot.handler || slot.main_returned || state == SERVICE_STOPPED || state == SERVICE_STOP_PENDING) {
    return false;
  }
  switch (control) {
    // A stop needs only the accept flag, even while the start is pending.
    case SERVICE_CONTROL_STOP: return (slot.status.dwControlsAccepted & SERVICE_ACCEPT_STOP) != 0;
    case SERVICE_CONTROL_PAUSE:
    case SERVICE_CONTROL_CONTINUE:
      return state != SERVICE_START_PENDING && (slot.status.dwControlsAccepted & SERVICE_ACCEPT_PAUSE_CONTINUE) != 0;
    default: return state != SERVICE_START_PENDING;
  }
}

// Copies the name and handler so deliver can call the handler outside g_mutex; a handler that
// calls SetServiceStatus, which locks g_mutex, would otherwise block forever.
struct Delivery {
  std::wstring service_name;
  HandlerFunction handler;
  DWORD control;
};

// Turns the signals into controls: a stop is remembered for every service
// until it can take it; other controls go only to those that can take them
// now. Returns the controls to deliver now.
std::vector<Delivery> controls_due(const std::vector<int>& signals) {
  std::lock_guard lock(g_mutex);
  std::vector<Delivery> due;
  for (const int signal_number : signals) {
    const DWORD control = control_for_signal(signal_number);
    for (Slot& slot : g_run->slots) {
      if (control == SERVICE_CONTROL_STOP) {
        const DWORD state = slot.status.dwCurrentState;
        // This assigns rather than sets the flag, so a service that is already stopping or stopped
        // is left with no pending stop.
        slot.stop_requested = !slot.main_returned && state != SERVICE_STOP_PENDING && state != SERVICE_STOPPED;
      } else if (can_take(slot, control)) {
        due.push_back({slot.name, slot.handler, control});
      }
    }
  }
  // Runs even when no signal arrived, as on a wake, so a remembered stop goes out once
  // SetServiceStatus reports a status that accepts it.
  for (Slot& slot : g_run->slots) {
    if (slot.stop_requested && can_take(slot, SERVICE_CONTROL_STOP)) {
      slot.stop_requested = false;
      due.push_back({slot.name, slot.handler, SERVICE_CONTROL_STOP});
    }
  }
  return due;
}

void deliver(const Delivery& delivery) {
  try {
    delivery.handler(delivery.control);
  } catch (const std::exception& e) {
    log_failure(delivery.service_name, std::string("the control handler failed: ") + e.what());
  } catch (...) {
    log_failure(delivery.service_name, "the control handler failed");
  }
}

bool all_returned() {
  std::lock_guard lock(g_mutex);
  return std::all_of(g_run->slots.begin(), g_run->slots.end(), [](const Slot& slot) { return slot.main_returned; });
}

// Claims the dispatcher of this process for `run`.
LONG begin(Run& run, const std::vector<SERVICE_TABLE_ENTRY>& table) {
  std::lock_guard lock(g_mutex);
  if (g_run != nullptr) return ERROR_SERVICE_ALREADY_RUNNING;
  // Each claim takes a new generation, so handles from the previous run no longer match.
  run.generation = ++g_generation;
  const DWORD type = table.size() == 1 ? SERVICE_WIN32_OWN_PROCESS : SERVICE_WIN32_SHARE_PROCESS;
  for (const SERVICE_TABLE_ENTRY& entry : table) {
    Slot slot;
    slot.name = entry.service_name;
    slot.status.dwServiceType = type;
    slot.status.dwCurrentState = SERVICE_START_PENDING;
    run.slots.push_back(std::move(slot));
  }
  // g_run points at the caller's local Run, so end() must clear it before
  // StartServiceCtrlDispatcher returns.
  g_run = &run;
  for (const Slot& slot : run.slots) running_record::write(slot.name);
  return ERROR_SUCCESS;
}

void end() {
  std::lock_guard lock(g_mutex);
  for (const Slot& slot : g_run->slots) running_record::remove(slot.name);
  g_run = nullptr;
}

}  // namespace

LONG StartServiceCtrlDispatcher(const std::vector<SERVICE_TABLE_ENTRY>& table) {
  if (const LONG result = check_table(table); result != ERROR_SUCCESS) return result;
  Run run;
  if (const LONG result = begin(run, table); result != ERROR_SUCCESS) return result;
  SignalControls signals;
  if (signals.error() != ERROR_SUCCESS) {
    // Releases the claim taken by begin, so a later call can run.
    end();
    return signals.error();
  }

  std::vector<std::thread> threads;
  for (std::size_t index = 0; index < table.size(); ++index) {
    try {
      // The entry is passed by reference, so the table must outlive the threads; they are joined
      // before the return.
      threads.emplace_back(run_main, std::cref(table[index]), index);
    } catch (const std::system_error& e) {
      log_failure(table[index].service_name, std::string("the service could not be started: ") + e.what());
      std::lock_guard lock(g_mutex);
      // A thread that could not be created counts as a returned main, or else the loop below would
      // wait for it forever.
      run.slots[index].status.dwWin32ExitCode = ERROR_NOT_ENOUGH_MEMORY;
      run.slots[index].status.dwCurrentState = SERVICE_STOPPED;
      run.slots[index].main_returned = true;
    }
  }

  // This is empty on the first pass, so the loop checks all_returned before its first wait.
  std::vector<int> received;
  while (true) {
    for (const Delivery& delivery : controls_due(received)) deliver(delivery);
    if (all_returned()) break;
    received = signals.wait();
  }
  for (std::thread& thread : threads) thread.join();
  end();
  return ERROR_SUCCESS;
}

LONG RegisterServiceCtrlHandler(std::wstring_view service_name, HandlerFunction handler,
                                SERVICE_STATUS_HANDLE& handle) {
  if (!handler) return ERROR_INVALID_PARAMETER;
  std::lock_guard lock(g_mutex);
  Slot* slot = slot_named(service_name);
  if (slot == nullptr) return ERROR_SERVICE_DOES_NOT_EXIST;
  slot->handler = std::move(handler);
  // The slot's position in the vector is its index, which gives a handle tied to this run.
  handle = handle_of(*g_run, static_cast<std::size_t>(slot - g_run->slots.data()));
  return ERROR_SUCCESS;
}

LONG SetServiceStatus(SERVICE_STATUS_HANDLE handle, const SERVICE_STATUS& status) {
  {
    std::lock_guard lock(g_mutex);
    Slot* slot = slot_of(handle);
    if (slot == nullptr) return ERROR_INVALID_HANDLE;
    // States outside the range SERVICE_STOPPED through SERVICE_PAUSED are refused; otherwise the
    // whole status, type included, is replaced.
    if (status.dwCurrentState < SERVICE_STOPPED || status.dwCurrentState > SERVICE_PAUSED) return ERROR_INVALID_DATA;
    slot->status = status;
  }
  // Wakes the dispatcher loop, so a pending stop that the new status accepts is delivered.
  SignalControls::wake();
  return ERROR_SUCCESS;
}

LONG QueryServiceStatus(std::wstring_view service_name, SERVICE_STATUS& status) {
  std::lock_guard lock(g_mutex);
  const Slot* slot = slot_named(service_name);
  if (slot == nullptr) return ERROR_SERVICE_DOES_NOT_EXIST;
  status = slot->status;
  return ERROR_SUCCESS;
}

}  // namespace tolmira::service
