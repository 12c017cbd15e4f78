// com_service: start-up of the client-communications service, its real-time
// loop and its end; SignalExit.
#include "services/comms/Tremick.h"

#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "common/registry_access.h"
#include "common/service_config_names.h"
#include "common/waits.h"
#include "platform/fs/files/file_ops.h"
#include "platform/fs/paths/path_text.h"
#include "platform/profile/profile.h"
#include "platform/registry/registry.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/format.h"
#include "platform/version/module_file.h"
#include "services/common/file_routines.h"
#include "services/common/service_database_login.h"
#include "services/common/service_log.h"
#include "services/comms/boot/BootImage.h"
#include "services/comms/ComServiceState.h"
#include "services/comms/realtime/DiscoveryPass.h"
#include "services/comms/mgt/MgtGlue.h"
#include "services/comms/pending/PendingPolling.h"
#include "services/comms/realtime/RealTime.h"
#include "services/comms/RepositoryShare.h"
#include "services/dbif/Vosk.h"
#include "services/ipclient/brantock.h"

namespace {

constexpr const wchar_t* kSchemaVersion = L"3.02";
constexpr std::size_t kIniTextChars = 260;
constexpr DWORD kIdleStepMs = 1000;

// Exit codes of com_service.
constexpr unsigned kExitNormal = 0;
// com_service returns these when start-up ends early. An unusable database type or schema ends
// with kExitNormal instead.
constexpr unsigned kExitNoBaseDir = 2;
constexpr unsigned kExitNoDatabaseType = 4;
constexpr unsigned kExitNoDatabasePath = 6;
constexpr unsigned kExitCannotOpen = 7;
constexpr unsigned kExitNoPollingThread = 19;

// Guards only the thread handle.
std::mutex g_pollingLock;
std::thread g_pollingThread;

// Joins the polling thread when there is one; true when there was.
bool JoinPollingThread(bool logWait) {
  // EndService and SignalExit both call this. The handle is moved out under the lock, so only the
  // first caller finds a joinable thread and the other returns false. The join then waits without
  // holding the lock.
  std::thread thread;
  {
    std::lock_guard guard(g_pollingLock);
    thread = std::move(g_pollingThread);
  }
  if (!thread.joinable()) return false;
  if (logWait) LogMessage(LogLevel::activity, L"Waiting for Polling thread to exit...");
  thread.join();
  return true;
}

void LogVersion() {
  // The address of com_service locates the module file that holds this code, whose version is then
  // logged.
  const auto library = tolmira::version::module_file(reinterpret_cast<const void*>(&com_service));
  const std::wstring version = library ? GetFileVersionString(*library) : std::wstring(L"Not Available");
  LogMessage(LogLevel::always, L"Tolmira Client Communications (%s) starting up", version);
}

std::optional<std::wstring> ReadBaseDirectory() {
  std::wstring baseDirectory;
  if (!ReadRegString(tolmira::registry::HKEY_LOCAL_MACHINE, config_names::kServiceRootKey, config_names::kBaseDirValue,
                     baseDirectory, kRegStringChars)) {
    return std::nullopt;
  }
  return baseDirectory;
}

void CreateTemporaryFolder(const std::wstring& baseDirectory) {
  const std::wstring swrep = tolmira::fs::join_path_text(baseDirectory, L"swrep");
  tolmira::fs::make_directory(tolmira::fs::join_path_text(swrep, L"temp"));
}

void InitialiseRemoteOperations(const std::wstring& baseDirectory, tolmira::window::HWND host) {
  // A nonzero result is only logged; start-up goes on either way.
  if (Brantock(baseDirectory.c_str(), host) != 0) {
    LogMessage(LogLevel::activity, L"Client Communications dll did not initialize properly.");
  } else {
    LogMessage(LogLevel::activity, L"Client Communications dll initialized.");
  }
}

// The connection from db.ini; nothing (with the exit code set) when it
// names no usable database.
std::optional<ServiceConnection> ReadConnection(const std::wstring& baseDirectory, unsigned& exitCode) {
  // Each failure is logged and sets exitCode: 4 when there is no type, 0 when the type cannot be
  // used here, 6 when there is no path. A password setting that is not in scrambled form is
  // logged, and an empty password is used in its place.
  const std::wstring dbIni = tolmira::fs::join_path_text(baseDirectory, L"db.ini");
  const std::wstring word =
      tolmira::profile::read_string(dbIni, config_names::kDatabaseSection, L"type", L"", kIniTextChars);
  if (word.empty()) {
    LogError(L"Could not read database type from db.ini: %s", dbIni);
    exitCode = kExitNoDatabaseType;
    return std::nullopt;
  }
  DBTYPE type = DBTYPE_UNKNOWN;
  DB_GetDatabaseType(word.c_str(), type);
  if (!IsSupportedDBType(type)) {
    // The kinds that this platform has no driver for count as unsupported.
    if (type == DBTYPE_UNKNOWN) {
      LogError(L"Database type unknown: %s", word);
    } else if (type == DBTYPE_UNSUPPORTED || type == DBTYPE_SQLSERVER || type == DBTYPE_ACCESS ||
               type == DBTYPE_ORACLE || type == DBTYPE_SYBASE) {
      LogError(L"Database type unsupported: %s", word);
    } else {
      LogError(L"Unknown error determining database type: %s", word);
    }
    exitCode = kExitNormal;
    return std::nullopt;
  }
  // The path may run to 385 characters, more than the type word's limit.
  const std::wstring path = tolmira::profile::read_string(dbIni, config_names::kDatabaseSection, L"path", L"", 385);
  if (path.empty()) {
    LogError(L"Could not read file/server name from db.ini: %s", dbIni);
    exitCode = kExitNoDatabasePath;
    return std::nullopt;
  }
  ServiceConnection connection;
  connection.record.type = type;
  tolmira::text::copy_bounded(connection.record.server, std::wstring_view(path));
  tolmira::text::copy_bounded(connection.record.user, std::wstring_view(ServiceDatabaseUser()));
  const std::optional<std::wstring> password = ServiceDatabasePassword();
  if (!password) LogError(L"The database password setting is not a stored password");
  tolmira::text::copy_bounded(connection.record.password, std::wstring_view(password.value_or(std::wstring())));
  // StartUp uses this description in its open and failure lines.
  connection.description = tolmira::text::format(L"%s database located at %s", word, path);
  return connection;
}

const wchar_t* VersionFailureText(VERERR code) {
  // Any code not listed here falls to the last text.
  switch (static_cast<int>(code)) {
    case 1: return L"DB version is older";
    case 3: return L"DB version is older than required, but fail to update";
    case 5: return L"DB version is newer than required, and it isn't compatible with the software";
    case 6: return L"fail to update the DB";
    case 7: return L"unknown error";
    default: return L"strangeness in the upgrade code";
  }
}

// True when the schema is usable; a newer, incompatible one is refused by
// its code although DB_CanUseDB lets the caller go on.
bool CheckSchemaVersion(long db) {
  LogMessage(LogLevel::activity, L"Verifying Database Version, expecting %s", kSchemaVersion);
  VERERR code = VERERR_SAME_VERSION;
  const int usable = DB_CanUseDB(db, kSchemaVersion, kSchemaVersion, TRUE, &code);
  // Both conditions are needed, because DB_CanUseDB may report usable along with the
  // newer-incompatible code.
  if (usable && code != VERERR_NEWER_INCOMPATIBLE) {
    LogMessage(LogLevel::activity, L"Database is the required version.");
    return true;
  }
  LogError(L"Database version is not usable, cannot continue");
  LogError(L"%s; %s", VersionFailureText(code), DB_GetLastError());
  return false;
}

// Start-up from step 3 on; the exit code when it ends the service, nothing
// when the real-time loop may run. `db` is left open when it was opened.
std::optional<unsigned> StartUp(tolmira::window::HWND host, std::optional<ServiceConnection>& connection,
                                long& db) {
  // Any exit code returned here ends the service before the real-time loop. connection and db are
  // outputs, so com_service can pass the connection to the loop and EndService can close a
  // database that was opened.
  const std::optional<std::wstring> baseDirectory = ReadBaseDirectory();
  if (!baseDirectory) {
    LogError(L"Error reading registry: base dir");
    return kExitNoBaseDir;
  }
  SetBaseDir(*baseDirectory);
  CreateTemporaryFolder(*baseDirectory);
  InitialiseRemoteOperations(*baseDirectory, host);

  unsigned exitCode = kExitNormal;
  connection = ReadConnection(*baseDirectory, exitCode);
  // ReadConnection has already logged the failure and chosen the exit code.
  if (!connection) return exitCode;
  // DB_OpenDatabase takes a pointer to a record, so a local copy is passed rather than the one
  // held in connection.
  tag_DBINFO record = connection->record;
  db = DB_OpenDatabase(&record);
  if (db == 0) {
    LogError(L"Unable to open %s: %s", connection->description, DB_GetLastError());
    return kExitCannotOpen;
  }
  LogMessage(LogLevel::activity, L"Opened %s", connection->description);
  // An unusable schema ends the service with kExitNormal and leaves db open for EndService to
  // close.
  if (!CheckSchemaVersion(db)) return kExitNormal;

  if (RebuildSubnetList(db)) LogMessage(LogLevel::activity, L"Subnet list built");
  // Updates left INPROGRESS are marked ERROR before the polling thread below is started.
  LogMessage(LogLevel::notice, L"Changing 'INPROGRESS' updated to 'ERROR'");
  DB_ErrOffInProgress(db);
  ImportSWRep(db);
  // Boot floppies are rebuilt only when the repository share connects.
  if (ConnectRepositoryShare(db)) RebuildBootFloppies(db);
  RefreshRunParameters(db);
  WritePreInitFile(db);
  RefreshParameters(db);

  try {
    std::lock_guard guard(g_pollingLock);
    // std::thread copies the record for the new thread. The handle is stored under the lock, so
    // JoinPollingThread sees either no thread or this one. A thread that cannot be started throws
    // std::system_error.
    g_pollingThread = std::thread(PendingPollingThread, connection->record);
  } catch (const std::system_error&) {
    LogError(L"Cannot create update polling thread.");
    return kExitNoPollingThread;
  }
  return std::nullopt;
}

void EndService(long db) {
  while (!IsRealTimeStopped()) AbortableSleep(kIdleStepMs);
  EndWakeThreads();
  JoinPollingThread(false);
  // db stays 0 when start-up ended before an open succeeded.
  if (db != 0) {
    if (DB_CloseDatabase(db)) {
      LogMessage(LogLevel::activity, L"Database closed for rtp");
    } else {
      LogMessage(LogLevel::always, L"Failed to close database for rtp");
    }
  }
}

}  // namespace

unsigned int com_service(void* hostWindow) {
  const tolmira::window::HWND host = HostWindowFromThreadArgument(hostWindow);
  // The log target is set up first, so start-up failures reach the host window.
  SetUpServiceLog(host);
  LogVersion();

  std::optional<ServiceConnection> connection;
  long db = 0;
  std::optional<unsigned> exitCode = StartUp(host, connection, db);
  // The real-time loop runs only when StartUp returned no exit code, and its result becomes the
  // exit code.
  if (!exitCode) exitCode = RunRealTimeLoop(host, *connection, db);

  // Runs on every path, including after a failed start-up.
  EndService(db);
  // Marks the end, so a later SignalExit does not request a stop.
  SetRealTimeStopFlag(kRealTimeEnded);
  return *exitCode;
}

int SignalExit() {
  // The polling thread is told to stop and is joined here, so EndService later finds nothing to
  // join. The real-time side is asked to stop only if com_service has not already marked it ended.
  // Always returns 0.
  SignalPivoExit();
  SetPollingStopFlag(true);
  JoinPollingThread(true);
  LogMessage(LogLevel::activity, L"RTPolling thread has stopped");
  if (GetRealTimeStopFlag() != kRealTimeEnded) SetRealTimeStopFlag(kRealTimeStopRequested);
  return 0;
}
