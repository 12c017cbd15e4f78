#pragma once
// CPendingWorker: one slot of the pending-update pool, with its own thread.
// The polling thread fills a worker's records and hands it a job by setting
// its state to 1 (image) or 2 (package); the worker runs the job and sets 4
// or 5; the polling thread writes the result back and sets 6 (idle).
//
// The state is guarded by `busy`: TryGetState and TrySetState either get it
// at once or return false. The records are written by the polling thread
// before the state becomes 1 or 2, by the worker while it is 1 or 2, and read
// by the polling thread while it is 4 or 5.
#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "services/comms/pending/PendingPolling.h"
#include "services/comms/mgt/WideTextList.h"
#include "services/dbif/VoskRecords.h"

class PV_IP_Obj;

// The longest wait for a worker's thread to end when it is stopped.
inline constexpr unsigned long kWorkerStopWaitMs = 15000;
// Characters of the error text, terminator included.
inline constexpr std::size_t kWorkerErrorChars = 260;

class CPendingWorker : public std::enable_shared_from_this<CPendingWorker> {
 public:
  CPendingWorker();
  ~CPendingWorker();
  CPendingWorker(const CPendingWorker&) = delete;
  CPendingWorker& operator=(const CPendingWorker&) = delete;

  // Starts the worker's thread (once); false when it cannot be started.
  bool StartThread();
  // Stops the worker: ends the waits of a running job's remote object and
  // waits up to 15000 ms for the thread. A thread that overruns is logged
  // and left to end on its own (the worker stays alive until it has); the
  // worker then counts as abandoned.
  void Stop();

  bool TryGetState(PendingWorkerState& state);
  bool TrySetState(PendingWorkerState state);
  // Repeats TrySetState until it succeeds.
  void SetState(PendingWorkerState state);

  // Empties the job's fields: records, error text, result 0, not
  // temporary, no subnets.
  void Reset();
  void SetPendingInfo(const tag_PENDINGINFO& info) { m_pending = info; }
  void SetClientInfo(const tag_CLIENTINFO& info) { m_client = info; }
  void SetSWRepInfo(const tag_SWREPINFO& info) { m_repository = info; }
  // Copies the subnet texts (the broadcast list of the job).
  void SetSubnets(const std::vector<std::wstring>& subnets);

  const tag_PENDINGINFO& GetPendingInfo() const { return m_pending; }
  // The client record of the job; a script run leaves in it the address it
  // reached the terminal at.
  const tag_CLIENTINFO& GetClientInfo() const { return m_client; }
  const std::wstring& GetErrorText() const { return m_errorText; }
  int GetResult() const { return m_result; }
  bool IsTemporary() const { return m_temporary; }
  // True when Stop gave up waiting for the thread.
  bool IsAbandoned() const { return m_abandoned; }

 private:
  void Run();
  void ProcessJob(PendingWorkerState kind);
  // The PXE batch file of an image job; false (error text and result set)
  // when it cannot be written.
  bool WritePxeBatchFile();
  void Fail(std::wstring_view text);
  // The remote object of the running job, which Stop may shut down.
  void SetRemote(PV_IP_Obj* remote);

  std::wstring m_errorText;
  tag_PENDINGINFO m_pending{};
  tag_CLIENTINFO m_client{};
  tag_SWREPINFO m_repository{};
  bool m_temporary = false;
  int m_result = PendingSuccess;
  std::unique_ptr<WideTextList> m_subnets;

  std::mutex m_lock;  // protects m_busy
  int m_busy = 0;
  PendingWorkerState m_state = PendingWorkerNoThread;

  std::atomic<bool> m_stop{false};
  std::mutex m_remoteLock;  // protects m_remote
  PV_IP_Obj* m_remote = nullptr;

  std::thread m_thread;
  std::shared_future<void> m_done;
  bool m_abandoned = false;
};
