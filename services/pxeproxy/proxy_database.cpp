/*
 * Reads the database settings from db.ini and decides, for a PXE client's MAC text, whether it
 * boots an image or boots locally. ReadDbIni caches the settings under dbIniMutex_ and closes the
 * shared lookup handle when a reread replaces them. MACHasPendingPXE reuses a LookupConnection
 * opened with the current settings and runs DecideOnOpenDatabase. It retries once on a new handle
 * when a kept one fails, and closes the handle after a database or repository failure. The
 * decision reads the pending image row, the client's repository and its status files, then either
 * ends the row or returns kBootImage with a boot name.
 */
#include "services/pxeproxy/proxy_database.h"

#include <chrono>
#include <thread>

#include "common/password_scrambler.h"
#include "common/service_config_names.h"
#include "platform/net/share/share_connection.h"
#include "platform/profile/profile.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/format.h"
#include "platform/text/text.h"
#include "services/common/file_routines.h"
#include "services/common/service_database_login.h"
#include "services/common/service_log.h"
#include "services/dbif/Vosk.h"
#include "services/pxeproxy/dhcp.h"
#include "services/pxeproxy/pxe_status_files.h"

namespace {

constexpr std::size_t kDbIniChars = 261;
constexpr int kPendingFileTries = 6;
constexpr auto kPendingFileRetryDelay = std::chrono::milliseconds(20);

// Vosk's last error for a client that is not in the table; any other
// failure of the read is the database's.
bool ClientNotFound(std::wstring_view mac) {
  // The whole text must match, so a different wording or any other failure counts as the
  // database's.
  return std::wstring_view(DB_GetLastError()) == tolmira::text::format(L"%s is not found in client table", mac);
}

std::wstring WithoutTrailingBackslashes(std::wstring path) {
  while (!path.empty() && path.back() == L'\\') path.pop_back();
  return path;
}

// Ends the row with an outcome; a failure is logged by Vosk's last error.
void EndPendingRow(long database, tag_PENDINGINFO& row, PENDING_STATUS status, const wchar_t* text) {
  // The status is set on the row before the write, so the database records this outcome along with
  // the text.
  row.STATUS = status;
  if (!DB_SetPendingUpdate(database, &row, text)) {
    LogMessage(LogLevel::activity, L"Error ending the pending update of %s: %s", row.CLMACADD, DB_GetLastError());
  }
}

}  // namespace

ProxyDatabase::ProxyDatabase(std::filesystem::path dbIni) : dbIni_(std::move(dbIni)) {}

bool ProxyDatabase::ReadDbIni(tag_DBINFO& info, bool reread) {
  // A plain read is answered from the cache without touching the file, while a reread always reads
  // db.ini again.
  if (!reread) {
    const std::lock_guard lock(dbIniMutex_);
    if (cached_) {
      info = *cached_;
      return true;
    }
  }
  const wchar_t* section = config_names::kDatabaseSection;
  const std::wstring type = tolmira::profile::read_string(dbIni_, section, L"type", L"", kDbIniChars);
  if (type.empty()) {
    LogError(L"Could not read database type from db.ini");
    return false;
  }
  DBTYPE kind = DBTYPE_UNKNOWN;
  DB_GetDatabaseType(type.c_str(), kind);
  // SQL Server is accepted even when IsSupportedDBType rejects it.
  if (!IsSupportedDBType(kind) && kind != DBTYPE_SQLSERVER) {
    if (kind == DBTYPE_UNSUPPORTED) {
      LogError(L"Database type unsupported: %s", type);
    } else if (kind == DBTYPE_UNKNOWN) {
      LogError(L"Database type unknown: %s", type);
    } else {
      LogError(L"Unknown error determining database type: %s", type);
    }
    return false;
  }
  const std::wstring path = tolmira::profile::read_string(dbIni_, section, L"path", L"", kDbIniChars);
  if (path.empty()) {
    LogError(L"Could not read file/server name from db.ini");
    return false;
  }
  tag_DBINFO record{};
  record.type = kind;
  tolmira::text::copy_bounded(record.server, std::wstring_view(path));
  // The login comes from the service settings, not db.ini, and a missing password is stored empty.
  tolmira::text::copy_bounded(record.user, std::wstring_view(ServiceDatabaseUser()));
  tolmira::text::copy_bounded(record.password, std::wstring_view(ServiceDatabasePassword().value_or(L"")));
  bool replaced = false;
  {
    const std::lock_guard lock(dbIniMutex_);
    // Any reread that replaces a cached record closes the lookups, even when the settings are
    // identical. Lookup handles are only opened after a first read has cached settings.
    replaced = cached_ && reread;
    cached_ = record;
  }
  // The settings may name another database.
  if (replaced) CloseLookups();
  info = record;
  return true;
}

bool ProxyDatabase::RefreshMasterRepositoryPath() {
  tag_DBINFO info{};
  // Rereads db.ini, which also closes the lookups. The master path is then read through a separate
  // handle that is closed before returning.
  if (!ReadDbIni(info, true)) return false;
  const long database = DB_OpenDatabase(&info);
  if (database == 0) {
    LogMessage(LogLevel::always, L"Unable to open DB to get MASTER repository: %s", DB_GetLastError());
    return false;
  }
  GetMasterRepositoryPath(database, true);
  DB_CloseDatabase(database);
  return true;
}

std::wstring ProxyDatabase::GetMasterRepositoryPath(long database, bool reload) {
  // An empty path leaves masterPathLoaded_ false, so the next call reads the path again instead of
  // keeping the empty result.
  if (!masterPathLoaded_ || reload) KeepMasterRepositoryPath(ReadMasterRepositoryPath(database));
  return masterPath_;
}

void ProxyDatabase::KeepMasterRepositoryPath(std::wstring path) {
  masterPath_ = std::move(path);
  masterPathLoaded_ = !masterPath_.empty();
}

std::wstring ReadMasterRepositoryPath(long database) {
  tag_SWREPINFO master{};
  if (!DB_GetSWRepInfo(database, L"MASTER", &master)) return {};
  std::wstring path(tolmira::text::field_view(master.SWREPPATH));
  // Appends one trailing backslash when it is missing; an empty path stays empty.
  if (!path.empty() && path.back() != L'\\') path += L'\\';
  return path;
}

int ProxyDatabase::MACHasPendingPXE(std::wstring_view mac, std::wstring& bootName, std::size_t size) {
  // lookupMutex_ serializes use of the shared lookups_ handle. Callers holding their own
  // LookupConnection use the overloads below, which take no lock.
  const std::lock_guard lock(lookupMutex_);
  return MACHasPendingPXE(lookups_, mac, bootName, size);
}

int ProxyDatabase::MACHasPendingPXE(LookupConnection& lookups, std::wstring_view mac, std::wstring& bootName,
                                    std::size_t size) {
  return MACHasPendingPXE(lookups, mac, ClientCheck::readRow, bootName, size);
}

int ProxyDatabase::MACHasPendingPXE(LookupConnection& lookups, std::wstring_view mac, ClientCheck client,
                                    std::wstring& bootName, std::size_t size) {
  LogMessage(LogLevel::status, L"MACHasPendingPXE begin");
  tag_DBINFO info{};
  // Without readable settings the client boots locally rather than being reported as a database
  // error.
  if (!ReadDbIni(info, false)) {
    LogMessage(LogLevel::warning, L"Error connecting to db for PXE lookup");
    return kBootLocal;
  }
  // kept is taken before OpenWith, which may replace a handle opened with other settings. Only a
  // handle that was already open and still matches is retried below.
  const bool kept = lookups.get() != 0 && lookups.OpenedWith(info);
  if (!OpenWith(lookups, info)) {
    LogMessage(LogLevel::always, L"Unable to open DB for PXE lookup: %s", DB_GetLastError());
    return kDatabaseError;
  }
  int mode = DecideOnOpenDatabase(lookups.get(), mac, client, bootName, size);
  // A kept handle may have outlived its connection (the server restarted):
  // asked again on a new one. kDatabaseError comes from the reads and the
  // audit of the row as started, before the decision changes a row or a
  // status file, so asking again decides the same boot.
  if (mode == kDatabaseError && kept) {
    lookups.Close();
    if (lookups.Open(info)) mode = DecideOnOpenDatabase(lookups.get(), mac, client, bootName, size);
  }
  // The connection may be what failed: the next lookup opens a new one.
  if (mode == kDatabaseError || mode == kNoRepository) lookups.Close();
  return mode;
}

bool ProxyDatabase::OpenWith(LookupConnection& lookups, tag_DBINFO& info) {
  // A handle opened with other settings is closed first, and a matching one is reused without a
  // new open.
  if (lookups.get() != 0 && !lookups.OpenedWith(info)) lookups.Close();
  return lookups.get() != 0 || lookups.Open(info);
}

void ProxyDatabase::CloseLookups() {
  const std::lock_guard lock(lookupMutex_);
  lookups_.Close();
}

int ProxyDatabase::DecideOnOpenDatabase(long database, std::wstring_view mac, ClientCheck client,
                                        std::wstring& bootName, std::size_t size) {
  const std::wstring macText(mac);
  if (client == ClientCheck::readRow) {
    if (const auto failure = ClientLookupFailure(database, macText)) return *failure;
  }
  const auto calls = lastError_->Together();

  tag_PENDINGINFO login{};
  tag_PENDINGINFO boot{};
  int loginFound = 0;
  // The result is -1 on failure and 1 when an image boot row is found; loginFound separately
  // reports a LOGIN row.
  const int bootFound = DB_GetPendingImageBoot(database, macText.c_str(), &login, &loginFound, &boot);
  tag_PENDINGINFO row{};
  if (bootFound == -1) {
    LogMessage(LogLevel::always, L"GetPendingUpdate(DEMAND) failed: %s", DB_GetLastError());
    return kDatabaseError;
  }
  // A boot row wins over a LOGIN row, and with neither the client boots locally.
  if (bootFound == 1) {
    row = boot;
  } else if (bootFound == 0 && loginFound == 1) {
    // A LOGIN update boots the image now and is polled as a scheduled one.
    row = login;
    // row was copied before this write, so it keeps the values as they were read; a failed write
    // is only logged.
    if (!DB_SetPendingUpdate(database, &login, L"")) {
      LogMessage(LogLevel::activity, L"Error Updating LOGIN Type to SCHEDULED: %s", DB_GetLastError());
    }
  } else {
    return kBootLocal;
  }

  tag_SWREPINFO repository{};
  // kNoRepository also makes MACHasPendingPXE close the lookup handle.
  if (!DB_GetClientSWRepInfo(database, macText.c_str(), &repository)) {
    LogMessage(LogLevel::always, L"Unable To Get Client Repository");
    return kNoRepository;
  }
  const std::wstring repositoryPath = WithoutTrailingBackslashes(std::wstring(tolmira::text::field_view(repository.SWREPPATH)));
  // Only a repository not named master, compared without regard to case, gets a share connection
  // with its stored user. A null unscrambled password is passed as empty text.
  if (!tolmira::text::iequals(tolmira::text::field_view(repository.SWREPNAME), L"master")) {
    const wchar_t* password = UnscramblePassword(tolmira::text::field_view(repository.SWREPPWD));
    tolmira::net::add_share_connection(repositoryPath, tolmira::text::field_view(repository.SWREPUSR),
                                       password ? password : L"", 0);
  }

  const PxeStatusFiles files(repositoryPath, macText);
  // A log status means the imaging run finished. "success" in any case ends the row with
  // UPDATE_SUCCESS and clears package history; any other text ends it with UPDATE_ERROR. In both
  // cases the two files are removed and the client boots locally.
  if (const auto status = files.readLogStatus()) {
    if (tolmira::text::iequals(*status, L"success")) {
      EndPendingRow(database, row, UPDATE_SUCCESS, L"PXE Image Success");
      if (!DB_ClearHistory(database, macText.c_str())) {
        LogMessage(LogLevel::always, L"Error clearing package history for %s: %s", macText, DB_GetLastError());
      }
    } else {
      EndPendingRow(database, row, UPDATE_ERROR, L" Client Re-Image Failed: Rebuild Boot Floppy ");
    }
    files.deleteBoth();
    return kBootLocal;
  }

  // Each boot while a pending file exists uses up one attempt. With 3 left, 2 is written and the
  // image boots. With 1 left, 0 is written, the row ends in error and the client boots locally.
  if (const auto remaining = files.readRemaining()) {
    files.writeRemaining(*remaining - 1);
    if (*remaining <= 1) {
      EndPendingRow(database, row, UPDATE_ERROR, L"Update failed after maximum retries: Try Rebuilding Boot Floppies");
      files.deleteBoth();
      return kBootLocal;
    }
  } else {
    // With no pending file yet, creation is attempted up to kPendingFileTries times with
    // kPendingFileRetryDelay between attempts; if every attempt fails, the result is
    // kNoPendingFile.
    int failures = 0;
    while (!files.createPending()) {
      if (++failures == kPendingFileTries) {
        LogMessage(LogLevel::warning, L"Could Not Create Pnd File");
        return kNoPendingFile;
      }
      std::this_thread::sleep_for(kPendingFileRetryDelay);
    }
    LogMessage(LogLevel::detail, L"Tried To Create Pending File %d times", failures);
  }

  // The name the dispatch of the image job gave the row, else the default.
  std::wstring name(tolmira::text::field_view(row.*kBootNameField));
  if (name.empty()) name = kDefaultBootName;
  // size counts a terminator, so size 9 keeps at most 8 characters and size 0 keeps none.
  bootName = name.substr(0, size == 0 ? 0 : size - 1);
  return kBootImage;
}

std::optional<int> ProxyDatabase::ClientLookupFailure(long database, const std::wstring& mac) {
  tag_CLIENTINFO client{};
  {
    const auto calls = lastError_->Together();
    // This first try runs alongside other lookups; a found client or the not-found text settles
    // the result.
    if (DB_GetClientInfo(database, mac.c_str(), &client)) return std::nullopt;
    if (ClientNotFound(mac)) return kClientUnknown;
  }
  // Another lookup may have replaced the text meanwhile: asked again with no
  // other lookup running, an unknown client is told from a failing database.
  const auto alone = lastError_->Alone();
  if (DB_GetClientInfo(database, mac.c_str(), &client)) return std::nullopt;
  if (ClientNotFound(mac)) return kClientUnknown;
  LogMessage(LogLevel::always, L"Unable to read client %s: %s", mac, DB_GetLastError());
  return kDatabaseError;
}

std::filesystem::path ProgramDbIniPath() { return FileBesideProgram("db.ini"); }

ProxyDatabase& ProgramProxyDatabase() {
  // One instance serves the program, built on first use from the db.ini beside it; C++ makes this
  // static initialization thread-safe.
  static ProxyDatabase database(ProgramDbIniPath());
  return database;
}

std::wstring RefreshedMasterRepositoryPath(ProxyDatabase& database) {
  // The path is read back through a second handle with reload false, so it is read from the
  // database again only when the refresh stored an empty path.
  if (!database.RefreshMasterRepositoryPath()) return {};
  tag_DBINFO info{};
  if (!database.ReadDbIni(info, false)) return {};
  const long handle = DB_OpenDatabase(&info);
  if (handle == 0) return {};
  std::wstring master = database.GetMasterRepositoryPath(handle, false);
  DB_CloseDatabase(handle);
  return master;
}
