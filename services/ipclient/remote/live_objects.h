#pragma once
// The process-wide list of live PV_IP_Obj objects, each with the thread
// that created it. The end-pause hand-over finds a waiting object through
// it by thread id.

#include <sys/types.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

class PV_IP_Obj;

class LiveObjectList {
 public:
  LiveObjectList() = default;
  // At unload, objects still listed belong to threads that are still
  // running: each is shut down, in rounds, until the list is empty or the
  // rounds are used up.
  ~LiveObjectList();
  LiveObjectList(const LiveObjectList&) = delete;
  LiveObjectList& operator=(const LiveObjectList&) = delete;

  void Add(PV_IP_Obj* object, pid_t ownerThreadId);
  void Remove(PV_IP_Obj* object);

  // Calls `visit` under the list lock with the first object created by
  // `ownerThreadId`; false when there is none. An object found here is not
  // destroyed before `visit` returns.
  bool WithObject(pid_t ownerThreadId, const std::function<void(PV_IP_Obj&)>& visit);

 private:
  struct Entry {
    PV_IP_Obj* object;
    pid_t ownerThreadId;
  };
  std::mutex m_lock;
  std::condition_variable m_removed;
  std::vector<Entry> m_entries;  // creation order
};

// The list of this process.
LiveObjectList& LiveObjects();
