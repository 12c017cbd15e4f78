/*
 * Moves a due pending row to a worker and writes each finished worker's outcome back to the
 * database. DispatchPendingUpdate picks the first idle worker and loads it with the row, client,
 * subnets and repository. It then marks the row INPROGRESS and sets the worker's state to a
 * package or image job; an image job first gets a boot name and a script-line check in
 * PrepareImage. CollectPendingResults polls every worker's state, writes results through
 * WriteResult and returns finished workers to idle. cleanup removes a temporary .scr package after
 * its job succeeds, unless DB_PackageScheduled reports that it is still scheduled.
 */
#include "services/comms/pending/PendingDispatch.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "common/service_config_names.h"
#include "platform/fs/files/file_ops.h"
#include "platform/fs/paths/path_map.h"
#include "platform/fs/files/tree_ops.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"
#include "services/common/service_log.h"
#include "services/comms/realtime/ClientInfo.h"
#include "services/comms/realtime/DiscoveryPass.h"
#include "services/comms/pending/PendingPackageFile.h"
#include "services/dbif/Vosk.h"

using tolmira::text::copy_bounded;
using tolmira::text::field_view;
using tolmira::text::iequals;

namespace {

// Cap on the worker's error text that goes into a failure message; substr keeps at most this many
// characters.
constexpr std::size_t kMaxResultErrorChars = 258;

// The first idle worker, starting the thread of each worker that has none.
CPendingWorker* TakeIdleWorker(PendingWorkerPool& workers) {
  for (const std::shared_ptr<CPendingWorker>& worker : workers) {
    PendingWorkerState state = PendingWorkerNoThread;
    // A worker whose state another thread is reading or writing at this moment is skipped, not
    // waited for.
    if (!worker->TryGetState(state)) continue;
    // The local state still reads NoThread, so a worker started here is not returned on this pass;
    // its thread sets it idle later.
    if (state == PendingWorkerNoThread) worker->StartThread();
    if (state == PendingWorkerIdle) return worker.get();
  }
  return nullptr;
}

bool ReadJobRepository(long db, const tag_PENDINGINFO& record, tag_SWREPINFO& repository) {
  // A .scr path reads the MASTER repository's record; any other path reads the repository recorded
  // for the client's MAC.
  if (IsScriptPath(field_view(record.SCRIPTPATH))) {
    if (DB_GetSWRepInfo(db, L"MASTER", &repository)) return true;
    LogMessage(LogLevel::status, L"Unable to get the MASTER Repository information");
    return false;
  }
  if (DB_GetClientSWRepInfo(db, record.CLMACADD, &repository)) return true;
  LogMessage(LogLevel::status, L"Unable to get the Repository information for mac: %s", field_view(record.CLMACADD));
  return false;
}

void HandOver(CPendingWorker& worker, const tag_PENDINGINFO& record, PendingWorkerState kind) {
  // The record goes in before the state because the worker thread starts the job as soon as it
  // sees a job state, and it reads m_pending at that point.
  worker.SetPendingInfo(record);
  worker.SetState(kind);
}

// The image steps before the hand-over; false when the row ended in an
// error instead.
bool PrepareImage(long db, tag_PENDINGINFO& record, const tag_CLIENTINFO& client, const tag_SWREPINFO& repository) {
  const std::wstring path(field_view(record.SCRIPTPATH));
  // 130 and 260 are capacities, so the values read are cut to 129 and 259 characters.
  const std::wstring bootFloppy = ReadVersionKey(path, L"BootFloppy", 130, L"tolmira");
  // The boot name is written through a member pointer into the record, so that DB_SetPendingUpdate
  // below stores it.
  copy_bounded(record.*kBootNameField,
               std::wstring_view(BootNameFor(bootFloppy, field_view(repository.SWREPNAME), repository.SWREPID)));
  LogMessage(LogLevel::trace, L"Checking for number of script commands in %s", path);
  const int lines = CountScriptLines(path);
  LogMessage(LogLevel::notice, L"%d script commands in %s", lines, path);
  // An image package with no [Script] lines has nothing to run remotely, so the row becomes a
  // plain BOOT update.
  if (lines == 0) {
    LogMessage(LogLevel::notice, L"No script commands, changing to boot");
    record.UPDTYPE = BOOT;
  }
  record.STATUS = INPROGRESS;
  // The row is stored before the license check, so a row that fails the check has already been
  // written as INPROGRESS, with its boot name and update type.
  DB_SetPendingUpdate(db, &record, L"");
  DB_SetUpdateType(db, &record);
  // If any of the three license fields is empty, an NT image fails: the row is left in
  // UPDATE_ERROR, no job state is set, and the worker stays idle.
  if (iequals(ReadVersionKey(path, L"OS", 260), L"NT") &&
      (client.OSLICKEY[0] == L'\0' || client.OSLICORG[0] == L'\0' || client.OSLICNAM[0] == L'\0')) {
    record.STATUS = UPDATE_ERROR;
    DB_SetPendingUpdate(db, &record, L"NT license information is missing for this client");
    return false;
  }
  return true;
}

// The number of entries left below a folder that could not be removed.
int EntriesLeft(const std::wstring& folder) {
  const tolmira::fs::Result<std::filesystem::path> mapped = tolmira::fs::map_path(folder);
  // A path that cannot be mapped is reported as one entry left, as is a folder whose walk finds
  // nothing, because the deletion has already failed.
  if (!mapped) return 1;
  std::error_code error;
  int count = 0;
  // The walk stops at its first error, so the count can be lower than the real number of entries.
  for (std::filesystem::recursive_directory_iterator it(*mapped, error), end; !error && it != end;
       it.increment(error)) {
    ++count;
  }
  return count > 0 ? count : 1;
}

void WriteResult(long db, CPendingWorker& worker, PendingWorkerState state) {
  // This is a copy: the status fields changed below go to the database, not back to the worker.
  tag_PENDINGINFO record = worker.GetPendingInfo();
  const std::wstring path(field_view(record.SCRIPTPATH));
  const std::wstring mac(field_view(record.CLMACADD));
  const std::wstring error = worker.GetErrorText().substr(0, kMaxResultErrorChars);
  const bool image = state == PendingWorkerImageDone;
  std::wstring text;
  switch (worker.GetResult()) {
    case PendingSuccess:
      // A successful image job leaves the row INPROGRESS as a BOOT update rather than marking it
      // done.
      if (image) {
        text = tolmira::text::format(L"Image: %s success for %s", path, mac);
        LogMessage(LogLevel::activity, L"%s", text);
        record.UPDTYPE = BOOT;
        record.STATUS = INPROGRESS;
        DB_SetPendingStatus(db, &record);
        DB_SetUpdateType(db, &record);
      } else {
        text = tolmira::text::format(L"Package: %s success for %s", path, mac);
        LogMessage(LogLevel::activity, L"%s", text);
        record.STATUS = UPDATE_SUCCESS;
        DB_SetPendingUpdate(db, &record, text.c_str());
      }
      // Only a successful job of a temporary (.scr) package removes it; snoozed or postponed rows
      // keep the package for their next run.
      if (worker.IsTemporary()) cleanup(db, record);
      return;
    case PendingSnoozed:
      text = tolmira::text::format(L"User snoozed %s for %s", path, mac);
      LogMessage(LogLevel::activity, L"%s", text);
      record.STATUS = SNOOZE;
      DB_SetPendingUpdate(db, &record, text.c_str());
      return;
    case PendingNextBoot:
      text = tolmira::text::format(L"User postponed %s for %s to next boot", path, mac);
      LogMessage(LogLevel::activity, L"%s", text);
      record.STATUS = NEXT_LOGIN;
      DB_SetPendingUpdate(db, &record, text.c_str());
      return;
    // Every result other than success, snooze and next boot is a failure: PendingFailed and any
    // other value the script run returned.
    default:
      // A failed image job is logged but not stored as an error: like a successful one, the row
      // goes back to INPROGRESS as a BOOT update.
      if (image) {
        LogMessage(LogLevel::always, L"IMAGE: %s failed for %s: %s", path, mac, error);
        record.UPDTYPE = BOOT;
        record.STATUS = INPROGRESS;
        DB_SetUpdateType(db, &record);
        DB_SetPendingStatus(db, &record);
      } else {
        text = tolmira::text::format(L"PACKAGE: %s failed for %s: %s", path, mac, error);
        LogMessage(LogLevel::activity, L"%s", text);
        record.STATUS = UPDATE_ERROR;
        DB_SetPendingUpdate(db, &record, text.c_str());
      }
      return;
  }
}

}  // namespace

void DispatchPendingUpdate(long db, tag_PENDINGINFO& record, PendingWorkerPool& workers) {
  const std::wstring path(field_view(record.SCRIPTPATH));
  const std::wstring mac(field_view(record.CLMACADD));
  if (workers.empty()) {
    LogMessage(LogLevel::warning, L"No threads to process [%s] for mac [%s]", path, mac);
    return;
  }
  CPendingWorker* worker = TakeIdleWorker(workers);
  if (worker == nullptr) {
    LogMessage(LogLevel::status, L"No threads are available to process this request.");
    return;
  }
  // Clears what the worker's previous job left, its error text and result included, before
  // anything from this row is set.
  worker->Reset();
  tag_CLIENTINFO client{};
  // A failed lookup is only logged. The worker then gets a zeroed client record, and ProcessJob
  // rejects its empty MGMTTYPE as an unsupported client type.
  if (!DB_GetClientInfo(db, record.CLMACADD, &client))
    LogMessage(LogLevel::status, L"Error getting the client info for pending thread");
  worker->SetPendingInfo(record);
  worker->SetClientInfo(client);
  worker->SetSubnets(CopySubnetList());

  tag_SWREPINFO repository{};
  // The early returns from here on leave the worker idle with this row's data loaded and the row's
  // status in the database unchanged, so a later poll can pick the row up again.
  if (!ReadJobRepository(db, record, repository)) return;
  // A package file without a Number key in [Version] is not dispatched.
  if (ReadVersionKey(path, config_names::kNumberKey, 261).empty()) {
    LogMessage(LogLevel::always, L"Could not read 'Number' field from .tsp file: [%s]", path);
    return;
  }
  worker->SetSWRepInfo(repository);
  LogMessage(LogLevel::trace, L"Setting record to INPROGRESS for [%s], [%s]", mac, path);
  record.STATUS = INPROGRESS;
  // A failed status write is only traced; the job is still handed over.
  LogMessage(LogLevel::trace,
             DB_SetPendingStatus(db, &record) ? L"DB_SetPendingStatus succeeded" : L"DB_SetPendingStatus failed");

  // Any script whose Category is not the images category, compared without regard to case, runs as
  // a package job.
  if (!iequals(ReadVersionKey(path, config_names::kCategoryKey, 261), config_names::kImagesCategory)) {
    LogMessage(LogLevel::debug, L"Script is a Package");
    HandOver(*worker, record, PendingWorkerPackageJob);
    return;
  }
  LogMessage(LogLevel::debug, L"Script is an Image");
  // UsePxe defaults to YES when it is missing. Only an explicit NO sends an image through the
  // plain package path, with no boot name and no PXE batch file.
  if (iequals(ReadVersionKey(path, config_names::kUsePxeKey, 261, L"YES"), L"NO")) {
    LogMessage(LogLevel::debug, L"Not using standard PXE pre-processing.");
    HandOver(*worker, record, PendingWorkerPackageJob);
    return;
  }
  // The record handed over carries PrepareImage's changes: the boot name, the INPROGRESS status
  // and possibly UPDTYPE BOOT.
  if (!PrepareImage(db, record, client, repository)) return;
  HandOver(*worker, record, PendingWorkerImageJob);
}

int CollectPendingResults(long db, PendingWorkerPool& workers) {
  int idle = 0;
  for (const std::shared_ptr<CPendingWorker>& worker : workers) {
    // A worker that Stop gave up on counts as idle without its state being touched, so the polling
    // thread's stop loop can end.
    if (worker->IsAbandoned()) {
      ++idle;
      continue;
    }
    PendingWorkerState state = PendingWorkerNoThread;
    // A worker whose state is locked at this instant is neither counted nor handled; the next pass
    // sees it again.
    if (!worker->TryGetState(state)) continue;
    switch (state) {
      case PendingWorkerNoThread:
        worker->StartThread();
        break;
      case PendingWorkerIdle:
        ++idle;
        break;
      case PendingWorkerImageDone:
      case PendingWorkerPackageDone:
        KeepReachedAddress(db, worker->GetClientInfo());
        WriteResult(db, *worker, state);
        // Because idle is set only after the write, the polling thread never hands a new row to
        // this worker while its last result is unwritten.
        worker->SetState(PendingWorkerIdle);
        ++idle;
        break;
      default:
        break;
    }
  }
  return idle;
}

bool cleanup(long db, const tag_PENDINGINFO& record) {
  const std::wstring path(field_view(record.SCRIPTPATH));
  LogMessage(LogLevel::debug, L"cleanup: %s, %s", field_view(record.CLMACADD), field_view(record.SWPKGNAM));
  // A return of 1 means the package is still scheduled, so nothing is removed and the cleanup
  // counts as done.
  if (DB_PackageScheduled(db, record.CLMACADD, record.SWPKGNAM) == 1) return true;
  // A failed row delete does not stop the cleanup: the script and the folder are still removed.
  if (DB_DeleteSWPkg(db, record.SWPKGNAM))
    LogMessage(LogLevel::detail, L"Removed temp package [%s]", field_view(record.SWPKGNAM));
  if (tolmira::fs::delete_file(path) != ERROR_SUCCESS) {
    LogMessage(LogLevel::detail, L"Unable to remove temporary script [%s]", path);
    return false;
  }
  LogMessage(LogLevel::detail, L"Removed script [%s]", path);
  const std::wstring folder = PackageFolder(path);
  LogMessage(LogLevel::detail, L"Next will cleanup dir: [%s]", folder);
  const LONG removed = tolmira::fs::delete_tree(folder);
  // A folder that is already gone counts as removed.
  if (removed == ERROR_SUCCESS || removed == ERROR_FILE_NOT_FOUND || removed == ERROR_PATH_NOT_FOUND) {
    LogMessage(LogLevel::detail, L"[%s] removed", folder);
    return true;
  }
  LogMessage(LogLevel::detail, L"[%d] files left in [%s]", EntriesLeft(folder), folder);
  return false;
}
