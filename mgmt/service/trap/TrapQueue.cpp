#include "mgmt/service/trap/TrapQueue.h"

#include <utility>

TrapQueue::TrapQueue() : slots_(kSlots) {}

bool TrapQueue::EnqueueTrap(const tolmira::snmp::Trap& trap) {
  const std::lock_guard guard(lock_);
  const std::size_t next = (write_ + 1) % kSlots;
  if (next == read_) return false;
  slots_[write_] = trap;
  write_ = next;
  return true;
}

bool TrapQueue::DequeueTrap(tolmira::snmp::Trap& trap) {
  const std::lock_guard guard(lock_);
  if (read_ == write_) return false;
  trap = std::move(slots_[read_]);
  slots_[read_] = tolmira::snmp::Trap{};
  read_ = (read_ + 1) % kSlots;
  return true;
}
