#pragma once
// Vosk: the services' database interface. The service host, the client
// communications, the importer and the PXE proxy reach the database through
// these functions only.
//
// - A database handle comes from DB_OpenDatabase and names one connection
//   until DB_CloseDatabase. A handle that is not open (0, closed, never
//   given) makes every function fail with "Invalid database handle".
// - A handle and every recordset on it are used by one thread at a time;
//   each service thread opens its own.
// - Functions that return int give 1 for success and 0 for failure unless
//   noted, and leave the reason of a failure in the process-wide last-error
//   text (DB_GetLastError): at most 1200 characters, shared by all handles
//   and threads, and not cleared by a success. Read it right after a failure
//   on the same thread.
// - Every value reaches the database as a bound parameter.
// - Lists that Vosk allocates are freed by the caller with delete, node by
//   node (or the array with delete[]).
#include <cstddef>
#include <string>
#include <vector>

#include "platform/base/win_types.h"
#include "platform/window/window.h"
#include "services/dbif/VoskRecords.h"
#include "platform/base/export.h"

// The log lines of Vosk go to this window (the service host's), as
// component 3 (client communications). Returns 1.
TOLMIRA_API int SetVoskHwnd(tolmira::window::HWND hwnd);

// --- Connection -------------------------------------------------------------

// A handle, or 0 (last error set). Only DBTYPE_SQLITE and DBTYPE_POSTGRESQL
// are opened; the other kinds are refused with a text that says why.
TOLMIRA_API long DB_OpenDatabase(tag_DBINFO* info);
// Disconnects and forgets the handle. Always 1; 0 and unknown handles are
// ignored.
TOLMIRA_API int DB_CloseDatabase(long handle);
// The process-wide last-error text.
TOLMIRA_API const wchar_t* DB_GetLastError();
// Runs one statement in a transaction of its own: committed on success,
// rolled back on failure.
TOLMIRA_API int DB_ExecSQL(long handle, const wchar_t* statement);
// The handle's commits from now on return without waiting for the disk: a
// crash of the database's machine may lose the last of them, never leave the
// database inconsistent. For callers that must not wait on the disk while
// someone waits on them.
TOLMIRA_API int DB_CommitWithoutWaitingForDisk(long handle);
// The handle's statements from now on are planned for small reads by a key,
// many times a second (PostgreSQL keeps their plans from run to run, where
// other handles plan each run for the table as it is then).
TOLMIRA_API int DB_PlanForSmallFrequentReads(long handle);
// From another thread than the handle's: cancels the statement that the
// handle's thread runs now, if any, which then fails soon (PostgreSQL's
// server ends it; on SQLite its wait for a lock and its run end at once,
// but for one long step of SQLite's, such as a COUNT(*) over a whole
// table, which runs to its end first). On SQLite a cancelled write rolls
// back the whole transaction that it belongs to; PostgreSQL rolls back the
// statement alone. For a stop that must not wait for a database call. 1; 0
// for a handle that is not open.
TOLMIRA_API int DB_CancelCall(long handle);
// Fills RUNONCE and the repository path of the record.
TOLMIRA_API int DB_GetRunOnceAndSwRepInfo(long handle, tag_DBINFO* info);
// Whether a connection with these credentials succeeds; touches neither the
// last error nor any handle. On failure the reason is copied, cut to fit,
// into errorText, which holds errorChars characters.
TOLMIRA_API bool DB_CheckDatabasePassword(DBTYPE type, const wchar_t* user, const wchar_t* password,
                                          const wchar_t* server, wchar_t* errorText, std::size_t errorChars);
// The DBTYPE of a db.ini word: "SQLITE", "POSTGRESQL", "SQLSERVER",
// "SQL_SERVER", "SQL" (1); "ACCESS", "SYBASE", "ORACLE" (DBTYPE_UNSUPPORTED);
// letter case ignored. 0 with DBTYPE_UNKNOWN for any other word.
TOLMIRA_API int DB_GetDatabaseType(const wchar_t* word, DBTYPE& type);

// --- Clients and their package history ---------------------------------------

TOLMIRA_API int DB_GetClientInfo(long handle, const wchar_t* mac, tag_CLIENTINFO* info);
// writeGroups other than 0 writes GROUP1 to GROUP6 as well.
TOLMIRA_API int DB_SetClientInfo(long handle, tag_CLIENTINFO* info, int writeGroups);
// Writes each record as DB_SetClientInfo does, a few hundred clients to a
// transaction (the new clients of a discovery pass): refusals[i] is empty
// when infos[i] was stored, else why not; one client's refusal leaves the
// others. 1 when every transaction was written, 0 when one could not be
// (the last error says why, and so do the refusals of its clients).
TOLMIRA_API int DB_SetClientInfoList(long handle, const std::vector<tag_CLIENTINFO>& infos, int writeGroups,
                                     std::vector<std::wstring>& refusals);
TOLMIRA_API int DB_ClearHistory(long handle, const wchar_t* mac);
TOLMIRA_API void DB_ClientBoot(long handle, const wchar_t* mac);
TOLMIRA_API int DB_DeleteSWPkg(long handle, const wchar_t* packageName);
TOLMIRA_API int DB_AddClientSWPkgs(long handle, tag_CLIENTSWPKGS* entry);
TOLMIRA_API int DB_GetClientSWPkgs(long handle, const wchar_t* mac, tag_CLIENTSWPKGS** list);
TOLMIRA_API int DB_GetDefaultImage(long handle, tag_CLIENTINFO* client, tag_DEFIMAGEINFO* image);
TOLMIRA_API int DB_GetDefaultSWPkgs(long handle, tag_CLIENTINFO* client, tag_DEFSWPKGINFOS** list);
// Appends to both vectors; the number of clients appended, -1 on failure.
TOLMIRA_API int DB_GetClientsForMGT(long handle, std::vector<std::wstring>& macs, std::vector<std::wstring>& addresses);
// Writes each client's 12-character MAC as 12 bytes, one after another, into
// a buffer of bufferBytes bytes; the number of MACs written, -1 on failure.
TOLMIRA_API int DB_GetAllMACS(long handle, char* buffer, std::size_t bufferBytes);
// The number of clients, -1 on failure.
TOLMIRA_API int DB_NumOfClients(long handle);

// --- Real-time commands --------------------------------------------------------

// 1 a command was taken, 0 none, -1 error.
TOLMIRA_API int DB_GetCommand(long handle, tag_RTPENDINFO* command);
TOLMIRA_API int DB_SetCommand(long handle, tag_RTPENDINFO* command);

// --- Subnets --------------------------------------------------------------------

// The SUBNET of the subnet at a 0-based index, into a buffer of 16
// characters.
TOLMIRA_API int DB_GetSubnet(long handle, int index, wchar_t* subnet);
// The number of subnets, -1 on failure.
TOLMIRA_API int DB_NumofSubnet(long handle);
TOLMIRA_API int DB_GetSubnetList(long handle, tag_SUBNETLIST** list);

// --- Repositories -----------------------------------------------------------------

// The number of repositories, -1 on failure.
TOLMIRA_API int DB_NumOfSWReps(long handle);
TOLMIRA_API int DB_GetSWRepInfo(long handle, int swRepId, tag_SWREPINFO* info);
TOLMIRA_API int DB_GetSWRepInfo(long handle, const wchar_t* swRepName, tag_SWREPINFO* info);
TOLMIRA_API int DB_GetClientSWRepInfo(long handle, const wchar_t* mac, tag_SWREPINFO* info);
// Allocates the array (delete[]) and stores its size in *count.
TOLMIRA_API int DB_GetSWRepList(long handle, int* count, tag_SWREPINFO** list);
// Fills at most count records of the caller's array.
TOLMIRA_API int DB_GetSWRepListEx(long handle, int count, tag_SWREPINFO** list);
TOLMIRA_API int DB_UpdateSWRep(long handle, tag_SWREPINFO* info);

// --- Parameters and audit log -------------------------------------------------------

TOLMIRA_API int DB_GetParameter(long handle, tag_PARAMETERINFO* info);
TOLMIRA_API int DB_SetParameter(long handle, tag_PARAMETERINFO* info);
TOLMIRA_API int DB_SetLog(long handle, tag_LOGINFO* entry);

// --- Pending updates -----------------------------------------------------------------

// 1 pending for another client, 0 not, -1 error.
TOLMIRA_API int DB_PackageScheduled(long handle, const wchar_t* mac, const wchar_t* packageName);
TOLMIRA_API int DB_ErrOffInProgress(long handle);
// 1 found, 0 none, -1 error.
TOLMIRA_API int DB_GetPendingUpdate(long handle, UPDATE_TYPE kind, tag_PENDINGINFO* info);
// The PXE proxy's lookups of a client's LOGIN and BOOT rows in one statement:
// what DB_GetPendingUpdate gives for LOGIN into `login` (its result in
// `loginFound`) and for BOOT into `boot` (the result), each row found with
// its "Update started" row, LOGIN's first. A failed read is -1 for both.
TOLMIRA_API int DB_GetPendingImageBoot(long handle, const wchar_t* mac, tag_PENDINGINFO* login, int* loginFound,
                                       tag_PENDINGINFO* boot);
// 1 found, 0 none, -1 error.
TOLMIRA_API int DB_PeekPendingUpdate(long handle, UPDATE_TYPE kind, tag_PENDINGINFO* info);
TOLMIRA_API int DB_SetPendingStatus(long handle, tag_PENDINGINFO* info);
TOLMIRA_API int DB_SetUpdateType(long handle, tag_PENDINGINFO* info);
TOLMIRA_API int DB_SetPendingUpdate(long handle, tag_PENDINGINFO* info, const wchar_t* description);

// --- The PXE proxy's view of the clients -------------------------------------------------
// A PXE proxy keeps in memory which clients are known and which have a LOGIN
// or BOOT update, and asks before each answer what changed since it last
// asked: the database notes every change of CLIENTS and of the LOGIN and BOOT
// rows of PENDING for each proxy that watches (db/boot-changes-*.sql). A
// watcher is named by its host and a number of its own.
//
// A watcher says it is alive at least every kBootWatcherAliveSeconds. One the
// database has not heard from for kBootWatcherSilenceSeconds, by the
// database's own clock (the watchers' clocks and time zones may differ),
// ended without stopping: the next watcher that starts or says it is alive
// drops it with its notes.
inline constexpr int kBootWatcherAliveSeconds = 60;
inline constexpr int kBootWatcherSilenceSeconds = 3 * kBootWatcherAliveSeconds;

// Starts watching: drops the watcher's notes of an earlier run and the
// silent watchers. Every change that a transaction begun later makes is
// noted; a transaction running at the start may note nothing (one whose
// snapshot is older reads the watchers without this one: PostgreSQL's
// REPEATABLE READ and SERIALIZABLE), so the database's names of those
// transactions are appended to `earlier`, for DB_TakeBootClientChanges
// (none on SQLite, which refuses a write from a snapshot older than a
// commit). Nobody waits for the watch nor it for anybody. The handle is the
// watcher's own from then on: its commits no longer wait for the disk (a
// note whose dropping a crash undoes is only read again). 1; 0 failure; -1
// when the database keeps no notes (made before them: the engine's
// db/boot-changes-*.sql was not run on it).
TOLMIRA_API int DB_WatchBootClients(long handle, const wchar_t* watcher, std::vector<std::wstring>& earlier);
// Tells the database that the watcher is alive, and drops the silent
// watchers with their notes: 1; 0 when it no longer watches (it was dropped:
// it watches again and reads every client); -1 failure.
TOLMIRA_API int DB_KeepWatchingBootClients(long handle, const wchar_t* watcher);
// Ends the watch and drops its notes.
TOLMIRA_API int DB_StopWatchingBootClients(long handle, const wchar_t* watcher);
// Appends every client; the number appended, -1 on failure.
TOLMIRA_API int DB_GetBootClients(long handle, std::vector<tag_BOOTCLIENT>& clients);
// Appends each client noted for the watcher, with its state at the moment
// the notes were read, and drops the notes read (a note that cannot be
// dropped is read again next time). Every client is appended instead, read
// after the notes, to be taken in place of all those held (`everyClient`
// set), when a note says that CLIENTS or PENDING was emptied (a TRUNCATE,
// which names no client) or when a transaction of `earlier` has ended since
// (those that have are removed from it). The number appended; -1 on
// failure, and when the database no longer holds the watch (it was dropped:
// it watches again).
TOLMIRA_API int DB_TakeBootClientChanges(long handle, const wchar_t* watcher, std::vector<std::wstring>& earlier,
                                         std::vector<tag_BOOTCLIENT>& clients, bool& everyClient);

// --- Import, reconciliation and schema version --------------------------------------------

TOLMIRA_API int DB_ImportFiles(long handle, const wchar_t* packageFile, const wchar_t* defaultImageFile,
                               const wchar_t* defaultPackageFile);
TOLMIRA_API int DB_ReconcileClients(long handle);
TOLMIRA_API int DB_CanUseDB(long handle, const wchar_t* requiredVersion, const wchar_t* softwareVersion, BOOL upgrade,
                            VERERR* result);
