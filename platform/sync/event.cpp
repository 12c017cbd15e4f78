/*
 * Implements events as a flag guarded by a mutex, with a condition variable for the threads that
 * wait on it. set and wait work together: set raises the flag and wakes one waiter or all of them,
 * and for an auto-reset event, wait clears the flag again under the same lock. Named events live
 * in a process-wide table of weak pointers, so the handles alone decide how long an event lives;
 * CreateEvent and OpenEvent look names up under the table's mutex.
 */
#include "platform/sync/event.h"

#include <map>

namespace tolmira::sync {

namespace {

// The named events of the process: a name stays while some handle holds it.
struct NamedEvents {
  std::mutex mutex;
  // Weak pointers let the event die with its last handle. std::less<> lets find take a
  // wstring_view without building a wstring.
  std::map<std::wstring, std::weak_ptr<Event>, std::less<>> events;
};

// Never destroyed: handles may be opened and released while the process's
// static objects are being destroyed.
NamedEvents& named_events() {
  // The table is allocated once and never deleted.
  static NamedEvents* const table = new NamedEvents;
  return *table;
}

}  // namespace

void Event::set() {
  {
    const std::lock_guard lock(mutex_);
    set_ = true;
  }
  // The notify happens after the lock is released, and a woken waiter re-checks set_ under the
  // lock.
  if (manual_reset_) {
    changed_.notify_all();
  } else {
    // Only one waiter is woken, because the first waiter to see the flag clears it.
    changed_.notify_one();
  }
}

void Event::reset() {
  const std::lock_guard lock(mutex_);
  set_ = false;
}

DWORD Event::wait(DWORD ms) {
  std::unique_lock lock(mutex_);
  const auto is_set = [this] { return set_; };
  if (ms == INFINITE) {
    // The predicate makes spurious wakeups harmless, and with ms 0, wait_for returns at once with
    // the flag's current value.
    changed_.wait(lock, is_set);
  } else if (!changed_.wait_for(lock, std::chrono::milliseconds(ms), is_set)) {
    return WAIT_TIMEOUT;
  }
  // An auto-reset event is consumed here while the lock is still held, so only one waiter gets
  // through per set.
  if (!manual_reset_) set_ = false;
  return WAIT_OBJECT_0;
}

EventHandle CreateEvent(bool manual_reset, bool initially_set, std::wstring_view name, bool* already_existed) {
  if (already_existed != nullptr) *already_existed = false;
  // Unnamed events are not put in the table.
  if (name.empty()) return std::make_shared<Event>(manual_reset, initially_set);
  NamedEvents& table = named_events();
  const std::lock_guard lock(table.mutex);
  const auto found = table.events.find(name);
  if (found != table.events.end()) {
    // An expired entry counts as absent; insert_or_assign below replaces it with the new event.
    if (EventHandle existing = found->second.lock()) {
      if (already_existed != nullptr) *already_existed = true;
      return existing;
    }
  }
  EventHandle created = std::make_shared<Event>(manual_reset, initially_set);
  table.events.insert_or_assign(std::wstring(name), created);
  return created;
}

EventHandle OpenEvent(std::wstring_view name) {
  if (name.empty()) return nullptr;
  NamedEvents& table = named_events();
  const std::lock_guard lock(table.mutex);
  const auto found = table.events.find(name);
  if (found == table.events.end()) return nullptr;
  EventHandle existing = found->second.lock();
  // Expired entries found here are removed, so the table does not keep names whose events are
  // gone.
  if (!existing) table.events.erase(found);
  return existing;
}

}  // namespace tolmira::sync
