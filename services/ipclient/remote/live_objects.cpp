/*
 * Keeps a mutex-guarded list of live PV_IP_Obj pointers, each with the id of its owner thread, so
 * that another thread can reach the object of a given thread. WithObject runs its visitor under
 * the lock, so a Remove waits until any visit ends.
 */
#include "services/ipclient/remote/live_objects.h"

#include <algorithm>
#include <chrono>

#include "services/ipclient/remote/pv_ip_obj.h"

namespace {

constexpr int kShutDownRounds = 10;
constexpr std::chrono::milliseconds kShutDownRoundWait{500};

}  // namespace

LiveObjectList::~LiveObjectList() {
  std::unique_lock<std::mutex> hold(m_lock);
  // Up to 10 rounds each ask every remaining object to shut down, then wait up to 500 ms for
  // Remove to empty the list; the wait ends early once it is empty.
  for (int round = 0; round < kShutDownRounds && !m_entries.empty(); ++round) {
    for (const Entry& entry : m_entries) entry.object->ShutDown();
    m_removed.wait_for(hold, kShutDownRoundWait, [this] { return m_entries.empty(); });
  }
}

void LiveObjectList::Add(PV_IP_Obj* object, pid_t ownerThreadId) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_entries.push_back({object, ownerThreadId});
}

void LiveObjectList::Remove(PV_IP_Obj* object) {
  std::lock_guard<std::mutex> hold(m_lock);
  std::erase_if(m_entries, [object](const Entry& entry) { return entry.object == object; });
  m_removed.notify_all();
}

bool LiveObjectList::WithObject(pid_t ownerThreadId, const std::function<void(PV_IP_Obj&)>& visit) {
  std::lock_guard<std::mutex> hold(m_lock);
  const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                  [ownerThreadId](const Entry& entry) { return entry.ownerThreadId == ownerThreadId; });
  // With duplicate thread ids, the entry added first is the one visited.
  if (found == m_entries.end()) return false;
  visit(*found->object);
  return true;
}

LiveObjectList& LiveObjects() {
  static LiveObjectList list;
  return list;
}
