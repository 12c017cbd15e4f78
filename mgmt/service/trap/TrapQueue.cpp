/*
 * Implements the bounded ring declared in TrapQueue.h. EnqueueTrap is the listener's side, and
 * AwaitTraps drains everything queued in one go on the worker's side. Close makes every current
 * and later wait return false. Every index change happens under lock_, and TakeOldest relies on
 * its callers to hold it.
 */
#include "mgmt/service/trap/TrapQueue.h"

#include <utility>

TrapQueue::TrapQueue() : slots_(kSlots) {}

bool TrapQueue::EnqueueTrap(const tolmira::snmp::Trap& trap) {
  {
    const std::lock_guard guard(lock_);
    // One slot always stays free, so at most 9999 traps are queued: with read_ 0 and write_ 9999,
    // next wraps to 0 and the trap is refused.
    const std::size_t next = (write_ + 1) % kSlots;
    if (next == read_) return false;
    slots_[write_] = trap;
    write_ = next;
  }
  // The lock is released before the wake-up, so the woken worker can take it at once.
  filled_.notify_one();
  return true;
}

bool TrapQueue::DequeueTrap(tolmira::snmp::Trap& trap) {
  const std::lock_guard guard(lock_);
  return TakeOldest(trap);
}

bool TrapQueue::AwaitTraps(std::vector<tolmira::snmp::Trap>& traps) {
  traps.clear();
  std::unique_lock guard(lock_);
  filled_.wait(guard, [&] { return closed_ || read_ != write_; });
  if (closed_) return false;
  for (tolmira::snmp::Trap trap; TakeOldest(trap);) traps.push_back(std::move(trap));
  return true;
}

void TrapQueue::Close() {
  {
    const std::lock_guard guard(lock_);
    closed_ = true;
  }
  filled_.notify_all();
}

bool TrapQueue::TakeOldest(tolmira::snmp::Trap& trap) {
  if (read_ == write_) return false;
  trap = std::move(slots_[read_]);
  slots_[read_] = tolmira::snmp::Trap{};
  read_ = (read_ + 1) % kSlots;
  return true;
}
