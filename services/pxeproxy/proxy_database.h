#pragma once
// The PXE proxy's database: the connection settings of db.ini, the MASTER
// repository path, and the boot decision for one client, taken on a kept
// database handle: the one of the calling proxy thread, or the one that
// callers without a handle of their own share.
//
// db.ini: section [Database], keys `type` (a database-type word) and `path`
// (the server or database file); the login is the services' database login
// setting (service_database_login.h).
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "services/dbif/VoskRecords.h"
#include "services/pxeproxy/call_gate.h"
#include "services/pxeproxy/lookup_connection.h"

// The boot modes of a client.
enum PxeBootMode : int {
  kBootLocal = 0,         // no pending image: local boot
  kBootImage = 1,         // boot the image named by the boot name
  kClientUnknown = 2,     // not in the database: no reply
  kNoRepository = -1,     // no repository for the client: no reply
  kDatabaseError = -2,    // the database failed: no reply
  kNoPendingFile = -3,    // the attempt counter could not be created: no reply
};

// Whether a decision reads the client's row to tell an unknown client: a
// caller whose table of the clients holds every change committed before the
// request arrived, and holds the client, knows it is there.
enum class ClientCheck { readRow, knownToTable };

// The boot name offered when the pending row names none.
inline constexpr const wchar_t* kDefaultBootName = L"tolmira";
// The longest boot name the proxy passes on (characters).
inline constexpr std::size_t kBootNameChars = 50;

class ProxyDatabase {
 public:
  explicit ProxyDatabase(std::filesystem::path dbIni);

  // The connection record: the cached one unless `reread` or nothing is
  // cached yet; false (logged) when db.ini lacks a usable type or path. A
  // reread closes the lookups' handle, since it may name another database.
  bool ReadDbIni(tag_DBINFO& info, bool reread);
  // Rereads db.ini and reloads the MASTER repository path.
  bool RefreshMasterRepositoryPath();
  // The MASTER repository path with a trailing backslash: the cached text,
  // or, on `reload` or before a first success, read through the handle.
  std::wstring GetMasterRepositoryPath(long database, bool reload);
  // Caches the path that ReadMasterRepositoryPath read.
  void KeepMasterRepositoryPath(std::wstring path);

  // The boot mode of the client with this MAC text; on kBootImage the boot
  // name (at most `size` - 1 characters) in `bootName`.
  int MACHasPendingPXE(std::wstring_view mac, std::wstring& bootName, std::size_t size = kBootNameChars);
  // The same on the caller's own handle, which one thread uses; a handle
  // opened on settings that db.ini no longer gives is opened again.
  int MACHasPendingPXE(LookupConnection& lookups, std::wstring_view mac, std::wstring& bootName,
                       std::size_t size = kBootNameChars);
  // The same for a client the caller may know to be there.
  int MACHasPendingPXE(LookupConnection& lookups, std::wstring_view mac, ClientCheck client, std::wstring& bootName,
                       std::size_t size = kBootNameChars);
  // Closes the handle that the lookups share; the proxy calls it when it
  // stops, before the database layer goes away.
  void CloseLookups();

  // The gate that Vosk's calls made beside the lookups pass together while
  // they run (see lastError_); shared with the threads that make them.
  std::shared_ptr<CallGate> VoskCallGate() const { return lastError_; }

 private:
  // Opens the handle with these settings unless it is open with them.
  static bool OpenWith(LookupConnection& lookups, tag_DBINFO& info);
  int DecideOnOpenDatabase(long database, std::wstring_view mac, ClientCheck client, std::wstring& bootName,
                           std::size_t size);
  // Nothing for a client in the table, else kClientUnknown or kDatabaseError.
  std::optional<int> ClientLookupFailure(long database, const std::wstring& mac);

  std::filesystem::path dbIni_;
  std::mutex dbIniMutex_;  // guards cached_
  std::optional<tag_DBINFO> cached_;
  std::wstring masterPath_;
  bool masterPathLoaded_ = false;
  std::mutex lookupMutex_;  // guards lookups_, the shared handle
  // Vosk's last error is one text for all threads: the lookups run their
  // calls together, and a lookup that must read what its call left there
  // runs it alone.
  const std::shared_ptr<CallGate> lastError_ = std::make_shared<CallGate>();
  LookupConnection lookups_;
};

// The MASTER repository path with a trailing backslash, read through the
// handle; empty when the database gives none.
std::wstring ReadMasterRepositoryPath(long database);

// db.ini in the folder of the running program.
std::filesystem::path ProgramDbIniPath();
