/*
 * Runs pending-update jobs one at a time, each on the worker's own thread. The polling thread and
 * the worker communicate only through the worker's state. The polling thread loads the row and
 * sets a job state; Run polls every second; ProcessJob runs the job and sets a done state; and the
 * polling thread writes the result and sets the state back to idle. m_busy, guarded by m_lock,
 * keeps state reads and writes from overlapping, and m_remoteLock lets Stop shut down the live
 * remote object from another thread. The thread holds a shared_ptr to the worker, so the worker
 * outlives a thread that Stop detaches.
 */
#include "services/comms/pending/PendingWorker.h"

#include <chrono>
#include <new>

#include "common/password_scrambler.h"
#include "common/waits.h"
#include "platform/fs/files/file_content.h"
#include "platform/fs/files/find_files.h"
#include "platform/net/share/share_connection.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"
#include "services/common/service_log.h"
#include "services/comms/pending/PendingPackageFile.h"
#include "services/ipclient/remote/pv_ip_obj.h"
#include "services/ipclient/script/pv_mgt_obj.h"
#include "services/ipclient/discovery/wake_on_lan.h"

using tolmira::text::field_view;
using tolmira::text::iequals;

namespace {

constexpr unsigned long kWorkerPollMs = 1000;

// The plain text of a stored password; empty for a malformed one.
std::wstring PlainPassword(std::wstring_view scrambled) {
  const wchar_t* plain = UnscramblePassword(scrambled);
  return plain != nullptr ? std::wstring(plain) : std::wstring();
}

// The image file of a package folder: its first entry, or the MAC's last
// eight digits with ".img" when it is empty. Nothing when the folder cannot
// be searched.
std::optional<std::wstring> ImageFileOf(const std::wstring& folder, std::wstring_view mac) {
  const tolmira::fs::Result<std::vector<tolmira::fs::DirEntry>> entries =
      tolmira::fs::find_files(folder + L"\\*");
  if (!entries) return std::nullopt;
  // An empty folder gives a name built from the MAC, for example "C9123456.img" for MAC
  // "00A0C9123456".
  if (entries->empty()) return LastMacDigits(mac) + L".img";
  return entries->front().name;
}

}  // namespace

CPendingWorker::CPendingWorker() = default;

CPendingWorker::~CPendingWorker() {
  if (!m_thread.joinable()) return;
  // The last owner may be the worker's own thread.
  if (m_thread.get_id() == std::this_thread::get_id()) {
    // Joining from the thread itself would throw, so the thread is detached instead; it ends once
    // its lambda returns.
    m_thread.detach();
  } else {
    m_thread.join();
  }
}

bool CPendingWorker::StartThread() {
  // A second call on a running worker starts nothing and reports success.
  if (m_thread.joinable()) return true;
  std::promise<void> finished;
  // m_done becomes ready when Run returns; Stop waits on it with a timeout, which std::thread's
  // join cannot give.
  m_done = finished.get_future().share();
  try {
    // The lambda owns a shared_ptr to the worker, so shared_from_this requires that a shared_ptr
    // already holds the worker, as the pool's pointers do.
    m_thread = std::thread([self = shared_from_this(), finished = std::move(finished)]() mutable {
      self->Run();
      finished.set_value();
    });
  } catch (const std::system_error&) {
    // With no thread started, m_done is emptied and the state stays NoThread, so the polling
    // thread calls StartThread again later.
    m_done = {};
    return false;
  }
  return true;
}

void CPendingWorker::Stop() {
  // Set first, so that Run's loop and its sleep end, and so that SetRemote shuts down any remote
  // object made after this point.
  m_stop = true;
  {
    std::lock_guard<std::mutex> guard(m_remoteLock);
    // Shutting down the live remote object lets a running job's waits end.
    if (m_remote != nullptr) m_remote->ShutDown();
  }
  if (!m_thread.joinable()) return;
  if (WaitHandleDone(&m_done, kWorkerStopWaitMs)) {
    m_thread.join();
    // The subnet list is freed only after the thread has ended, because a running job may still
    // use its pointers.
    m_subnets.reset();
    return;
  }
  // The thread cannot be ended from outside: it keeps this worker alive and
  // ends once its job returns, or with the process.
  LogMessage(LogLevel::always, L"Pending worker did not stop within %u ms; no longer waiting for it",
             static_cast<unsigned>(kWorkerStopWaitMs));
  m_thread.detach();
  // From now on CollectPendingResults counts this worker as idle, so the stop loop does not wait
  // for it.
  m_abandoned = true;
}

bool CPendingWorker::TryGetState(PendingWorkerState& state) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // The read of m_state is covered by m_busy, not by m_lock: a caller that finds m_busy set
    // fails at once instead of blocking.
    if (m_busy != 0) return false;
    m_busy = 1;
  }
  state = m_state;
  std::lock_guard<std::mutex> guard(m_lock);
  m_busy = 0;
  return true;
}

bool CPendingWorker::TrySetState(PendingWorkerState state) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_busy != 0) return false;
    m_busy = 1;
  }
  m_state = state;
  std::lock_guard<std::mutex> guard(m_lock);
  m_busy = 0;
  return true;
}

// Spins, yielding, until no other thread is reading or writing the state.
void CPendingWorker::SetState(PendingWorkerState state) {
  while (!TrySetState(state)) std::this_thread::yield();
}

void CPendingWorker::Reset() {
  m_errorText.clear();
  m_pending = {};
  m_client = {};
  m_repository = {};
  m_result = PendingSuccess;
  m_temporary = false;
  m_subnets.reset();
}

void CPendingWorker::SetSubnets(const std::vector<std::wstring>& subnets) {
  m_subnets = std::make_unique<WideTextList>(subnets);
}

void CPendingWorker::SetRemote(PV_IP_Obj* remote) {
  std::lock_guard<std::mutex> guard(m_remoteLock);
  m_remote = remote;
  // A stop that came before the object existed ends its waits at once.
  if (m_remote != nullptr && m_stop) m_remote->ShutDown();
}

void CPendingWorker::Fail(std::wstring_view text) {
  // The text is cut to kWorkerErrorChars - 1 characters.
  m_errorText = std::wstring(text.substr(0, kWorkerErrorChars - 1));
  m_result = PendingFailed;
}

void CPendingWorker::Run() {
  // This is the first state the thread sets; until then the worker reads as NoThread.
  SetState(PendingWorkerIdle);
  while (!m_stop) {
    PendingWorkerState state = PendingWorkerNoThread;
    // Only job states start work; in idle and done states the worker waits for the polling thread.
    if (TryGetState(state) && (state == PendingWorkerImageJob || state == PendingWorkerPackageJob)) {
      ProcessJob(state);
    }
    AbortableSleep(kWorkerPollMs, &m_stop);
  }
}

bool CPendingWorker::WritePxeBatchFile() {
  const std::wstring path(field_view(m_pending.SCRIPTPATH));
  const std::optional<std::wstring> imageFile = ImageFileOf(PackageFolder(path), field_view(m_client.CLMACADD));
  if (!imageFile) {
    Fail(L"System error attempting to find a file in regroot.");
    return false;
  }
  const std::wstring command = ReadVersionKey(path, L"Command", 260);
  if (command.empty()) {
    Fail(L"No PXE batch command found in the .tsp file");
    return false;
  }
  // A line break in a name would add lines of its own to the batch file.
  if (imageFile->find_first_of(L"\r\n") != std::wstring::npos) {
    Fail(L"The image file name of the package folder holds a line break");
    return false;
  }
  const std::wstring repositoryPath = WithoutTrailingBackslashes(field_view(m_repository.SWREPPATH));
  // A repository other than master gets a share connection with its own credentials before the
  // batch file is written there.
  if (!iequals(field_view(m_repository.SWREPNAME), L"master")) {
    tolmira::net::add_share_connection(repositoryPath, field_view(m_repository.SWREPUSR),
                                       PlainPassword(field_view(m_repository.SWREPPWD)), 0);
  }
  const std::string content = PxeBatchContent(PackageNameOfPath(path), *imageFile, command,
                                              LastMacDigits(field_view(m_client.CLMACADD)));
  if (content.size() > kMaxPxeBatchBytes) {
    LogMessage(LogLevel::activity, L"Unable To Write File: %d", static_cast<int>(ERROR_INSUFFICIENT_BUFFER));
    Fail(L"The PXE batch file would be longer than 999 bytes");
    return false;
  }
  const LONG written = tolmira::fs::replace_file(PxeBatchPath(repositoryPath, field_view(m_client.CLMACADD)), content);
  if (written != ERROR_SUCCESS) {
    LogMessage(LogLevel::activity, L"Unable To Create PXE temp file: %s",
               tolmira::text::format(L"Win32 error %d", written));
    Fail(L"Unable To Create PXE temp file");
    return false;
  }
  return true;
}

void CPendingWorker::ProcessJob(PendingWorkerState kind) {
  const std::wstring_view type = field_view(m_client.MGMTTYPE);
  std::unique_ptr<PV_IP_Obj> remote;
  if (iequals(type, L"AGENT")) {
    // The management type, compared without regard to case, picks the remote object; a failed
    // nothrow allocation leaves remote null.
    remote.reset(new (std::nothrow) PV_IP_Obj());
  } else if (iequals(type, L"MGT")) {
    remote.reset(new (std::nothrow) PV_MGT_Obj());
  } else {
    Fail(L"Unsupported Client type selected");
  }
  // Only a null object that the type check has not already explained gets the allocation message.
  if (remote == nullptr && m_result == PendingSuccess) Fail(L"Could not alloc handler obj.");
  const std::wstring path(field_view(m_pending.SCRIPTPATH));
  // Marks a .scr job as temporary; WriteResult removes its package after a success.
  m_temporary = IsScriptPath(path);

  // An image job runs only after its PXE batch file is written; a failed write leaves m_result at
  // PendingFailed, and the job goes straight to its done state.
  if (remote != nullptr && (kind != PendingWorkerImageJob || WritePxeBatchFile())) {
    SetRemote(remote.get());
    const wchar_t* mac = m_client.CLMACADD;
    wchar_t** subnets = m_subnets ? m_subnets->get() : nullptr;
    // A package with no [Script] lines only wakes the client over the subnets, and m_result keeps
    // its success value.
    if (CountScriptLines(path) == 0) {
      PivoWakeClient(mac, subnets, false);
    } else {
      remote->SetFileTransferInfo(m_repository.FTPPATH, m_repository.FTPUSR,
                                  PlainPassword(field_view(m_repository.FTPPWD)).c_str());
      wchar_t message[kWorkerErrorChars] = {};
      // The script run's return value becomes the result, and its message buffer becomes the error
      // text even on success.
      m_result = remote->PivoExecScript(mac, path.c_str(), 0, message, static_cast<int>(kWorkerErrorChars), subnets,
                                        &m_client);
      m_errorText = field_view(message);
    }
    // Cleared before the object is destroyed, so Stop never shuts down a deleted object.
    SetRemote(nullptr);
  }
  remote.reset();
  // Set last, after everything the polling thread reads has been written.
  SetState(kind == PendingWorkerImageJob ? PendingWorkerImageDone : PendingWorkerPackageDone);
}
