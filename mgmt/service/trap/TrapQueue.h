#pragma once
// A trap queue: 10000 slots of received traps, as the SNMP layer delivers
// them, with a write index, a read index (both wrapping after the last
// slot) and a lock of its own. It is empty when both indexes are equal; a
// trap that would make them equal again is refused, so a full queue never
// passes for an empty one. The listener fills one queue per trap worker,
// and that worker empties it (TrapWorkers.h).
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

#include "platform/snmp/trap.h"

class TrapQueue {
 public:
  static constexpr std::size_t kSlots = 10000;

  TrapQueue();

  // Copies the trap into the write slot and wakes a waiting AwaitTraps:
  // false when the queue is full.
  bool EnqueueTrap(const tolmira::snmp::Trap& trap);
  // Moves the oldest trap out: false when the queue is empty.
  bool DequeueTrap(tolmira::snmp::Trap& trap);
  // Moves every queued trap out, oldest first, waiting while the queue is
  // empty: false once the queue is closed (the traps still queued then are
  // not handed out).
  bool AwaitTraps(std::vector<tolmira::snmp::Trap>& traps);
  // Ends every wait of AwaitTraps, now and later.
  void Close();

 private:
  bool TakeOldest(tolmira::snmp::Trap& trap);

  std::mutex lock_;
  std::condition_variable filled_;
  std::vector<tolmira::snmp::Trap> slots_;
  std::size_t write_ = 0;
  std::size_t read_ = 0;
  bool closed_ = false;
};
