#pragma once
// IDatabaseComponent: the console's one way into the database server
// Gorvantrel, an in-process COM server. The console creates the server's
// Component with CoCreateInstance(CLSID_Component, ..., IID_IDatabaseComponent)
// and calls the operations below; each is a forwarder to the CDatabaseIF
// operation of the same name (DatabaseIF.h documents them).
//
// The slots are the declaration order of the pure virtual functions: IUnknown's
// three, the virtual destructor, then slots 4 to 94. Console and server are
// built from this one declaration, so the order never changes; reserved
// slots keep their places and are never called.
//
// Conventions: `db` is the connection handle that OpenDatabase returned,
// opaque to the console and passed back unchanged. Texts and records are
// passed by pointer and stay the caller's. An argument `std::list<X>**` or
// `X**` receives the address of one of the server's result lists or single
// records, valid until the next call that refills it. A FALSE result (nullptr
// from OpenDatabase, -1 from IsPackagePendingForOthers and ArchivePackage)
// leaves its reason in GetLastErrorText.
#include <cstdint>
#include <list>
#include <string>

#include "dbserver/operations/Records.h"
#include "platform/base/win_types.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "platform/time/datetime.h"

// Plain constexpr, so that a library holding them can still be unloaded.
constexpr CLSID CLSID_Component = tolmira::com::make_guid("{5D1C7A40-3E2B-4F61-9A7D-2C4B8E013A61}");
constexpr IID IID_IDatabaseComponent = tolmira::com::make_guid("{5D1C7A41-3E2B-4F61-9A7D-2C4B8E013A61}");

// The server's connection handle; the console never looks inside.
class DbConnection;

struct IDatabaseComponent : IUnknown {
  using DateTime = tolmira::time::DateTime;

  // Slot 3. Only the object itself deletes itself, in its last Release.
 protected:
  virtual ~IDatabaseComponent() = default;

 public:
  virtual BOOL DeleteView(DbConnection* db, const std::wstring* viewName) = 0;
  // viewName nullptr: the current user's view.
  virtual BOOL GetClientList(DbConnection* db, const std::wstring* viewName, const GROUPPATH* path,
                             std::list<CLIENTINFO>** list) = 0;
  virtual BOOL GetClientInfo(DbConnection* db, const std::wstring* mac, CLIENTINFO* info) = 0;
  // With the group descriptions of the view's levels resolved.
  virtual BOOL GetCurrentViewInfo(DbConnection* db, tag_VIEWINFO** view) = 0;
  virtual BOOL GetGroupNodeList(DbConnection* db, const GROUPPATH* path, std::list<GROUPNODEINFO>** list) = 0;
  virtual BOOL GetGroupTypeList(DbConnection* db, std::list<GROUPTYPEINFO>** list) = 0;
  virtual BOOL GetViewList(DbConnection* db, std::list<tag_VIEWINFO>** list) = 0;
  virtual BOOL GetSWCategoryList(DbConnection* db, std::list<SWCATINFO>** list) = 0;
  virtual BOOL GetClientPackageList(DbConnection* db, const CLIENTINFO* client, std::list<SWPKGINFO>** list) = 0;
  virtual BOOL GetPackageList(DbConnection* db, const std::wstring* category, std::list<SWPKGINFO>** list) = 0;
  // userId nullptr: the current user.
  virtual BOOL GetUserPermission(DbConnection* db, const std::wstring* userId, PERMISSINFO** info) = 0;
  virtual BOOL GetUserPermissionList(DbConnection* db, std::list<PERMISSINFO>** list) = 0;
  virtual BOOL GetLogEntryList(DbConnection* db, const LOGREPORTINFO* query, std::list<LOGENTRYINFO>** list) = 0;
  // The integer is not used.
  virtual BOOL GetPendingUpdateListChecked(DbConnection* db, int ignored, std::list<tag_UPDATEINFO>** list) = 0;
  virtual BOOL GetPendingUpdateList(DbConnection* db, std::list<tag_UPDATEINFO>** list) = 0;
  virtual BOOL GetClientReportList(DbConnection* db, std::list<CLIENTREPORTINFO>** list) = 0;
  virtual BOOL GetLogReportList(DbConnection* db, std::list<LOGREPORTINFO>** list) = 0;
  virtual BOOL GetSubnetList(DbConnection* db, std::list<SUBNETINFO>** list) = 0;
  virtual BOOL GetParameters(DbConnection* db, PARAMTRINFO** params) = 0;
  virtual void Reserved23() = 0;
  virtual BOOL ModifyClientInfo(DbConnection* db, const CLIENTINFO* info) = 0;
  virtual BOOL SetCurrentView(DbConnection* db, const std::wstring* viewName) = 0;
  virtual BOOL ModifyGroupType(DbConnection* db, const std::wstring* groupName, const GROUPTYPEINFO* info) = 0;
  virtual BOOL SetView(DbConnection* db, const std::wstring* viewName, const tag_VIEWINFO* info) = 0;
  virtual BOOL SetSWCategory(DbConnection* db, const std::wstring* category, const SWCATINFO* info) = 0;
  virtual BOOL SetPackage(DbConnection* db, const std::wstring* packageName, const SWPKGINFO* info) = 0;
  // userId nullptr or empty: the current user. Always needs an administrator.
  virtual BOOL SetUserPermission(DbConnection* db, const std::wstring* userId, const PERMISSINFO* info) = 0;
  virtual BOOL SetPendingUpdate(DbConnection* db, const tag_UPDATEINFO* update) = 0;
  virtual BOOL SetMasterRepositoryPath(DbConnection* db, const std::wstring* path) = 0;
  virtual BOOL SetClientReport(DbConnection* db, const std::wstring* reportName, const CLIENTREPORTINFO* info) = 0;
  virtual BOOL SetLogReport(DbConnection* db, const std::wstring* reportName, const LOGREPORTINFO* info) = 0;
  virtual BOOL SetSubnet(DbConnection* db, const std::wstring* subnet, const SUBNETINFO* info) = 0;
  virtual BOOL AddCommand(DbConnection* db, const COMMANDINFO* cmd) = 0;
  virtual BOOL AddLogEntry(DbConnection* db, LOGENTRYINFO* entry) = 0;
  virtual BOOL SetRunOnce(DbConnection* db, BOOL runOnce) = 0;
  virtual BOOL SetParameters(DbConnection* db, const PARAMTRINFO* params) = 0;
  virtual void Reserved40() = 0;
  virtual BOOL DeleteClient(DbConnection* db, const std::wstring* mac) = 0;
  virtual BOOL DeleteUser(DbConnection* db, const std::wstring* userId) = 0;
  virtual BOOL DeletePendingUpdate(DbConnection* db, const tag_UPDATEINFO* update) = 0;
  // reportType 0: client report, 2: log report.
  virtual BOOL DeleteReport(DbConnection* db, int reportType, const std::wstring* name) = 0;
  virtual BOOL DeleteSubnet(DbConnection* db, const std::wstring* subnet) = 0;
  virtual void Reserved46() = 0;
  virtual BOOL DeleteLogEntries(DbConnection* db, const DateTime* from, const DateTime* to) = 0;
  // A new connection handle, or nullptr.
  virtual DbConnection* OpenDatabase(DBCONNECTINFO* info) = 0;
  virtual BOOL CloseDatabase(DbConnection* db) = 0;
  // The reason of the last failure; empty before any.
  virtual const std::wstring* GetLastErrorText() = 0;
  virtual BOOL GetLogOptions(DbConnection* db, LOGOPTIONSINFO* options) = 0;
  virtual BOOL GetLogTimeRange(DbConnection* db, DateTime* first, DateTime* last) = 0;
  virtual BOOL GetDefImageList(DbConnection* db, std::list<DEFIMAGEINFO>** list) = 0;
  // defImgNum 0: every default configuration.
  virtual BOOL GetDefSWPkgList(DbConnection* db, std::int32_t defImgNum, std::list<DEFSWPKGINFO>** list) = 0;
  virtual BOOL GetGroupValueList(DbConnection* db, const std::wstring* groupDesc, std::list<std::wstring>** list) = 0;
  virtual BOOL GetPackageInfo(DbConnection* db, const std::wstring* packageName, SWPKGINFO** info) = 0;
  virtual BOOL GetSmallFlashClientList(DbConnection* db, const DEFIMAGEINFO* image,
                                       std::list<CLIENTINFO>** list) = 0;
  virtual BOOL GetClientImageList(DbConnection* db, const DEFIMAGEINFO* clientFilter, const DEFIMAGEINFO* image,
                                  std::list<CLIENTIMAGEINFO>** list) = 0;
  virtual BOOL GetMatchingDefImageList(DbConnection* db, const DEFIMAGEINFO* key,
                                       std::list<DEFIMAGEINFO>** list) = 0;
  virtual BOOL InitUserSession(DbConnection* db, DBCONNECTINFO* info, const std::wstring* userName) = 0;
  virtual BOOL GetSWRepByName(DbConnection* db, const std::wstring* name, SWREPINFO** info) = 0;
  virtual BOOL GetSWRepById(DbConnection* db, std::int32_t swRepId, SWREPINFO** info) = 0;
  virtual BOOL GetSWRepList(DbConnection* db, std::list<SWREPINFO>** list) = 0;
  virtual BOOL GetClientSWRepList(DbConnection* db, const std::list<CLIENTINFO>* clients,
                                  std::list<SWREPINFO>** list) = 0;
  virtual BOOL AddClient(DbConnection* db, CLIENTINFO* client) = 0;
  virtual BOOL AddDefImage(DbConnection* db, DEFIMAGEINFO* image) = 0;
  virtual BOOL AddDefSWPkg(DbConnection* db, const DEFSWPKGINFO* pkg) = 0;
  virtual BOOL AddSWRep(DbConnection* db, const SWREPINFO* rep) = 0;
  virtual BOOL AddSWRepPkg(DbConnection* db, const SWREPPKGINFO* entry) = 0;
  virtual BOOL SetLogOptions(DbConnection* db, const LOGOPTIONSINFO* options) = 0;
  virtual BOOL ModifyDefImage(DbConnection* db, const DEFIMAGEINFO* oldImage, const DEFIMAGEINFO* newImage) = 0;
  virtual BOOL ModifyDefSWPkg(DbConnection* db, const DEFSWPKGINFO* oldPkg, const DEFSWPKGINFO* newPkg) = 0;
  virtual BOOL ModifySWRepByName(DbConnection* db, const std::wstring* name, const SWREPINFO* info) = 0;
  virtual BOOL ModifySWRepById(DbConnection* db, std::int32_t swRepId, const SWREPINFO* info) = 0;
  virtual BOOL DeleteCommand(DbConnection* db, COMMANDINFO* cmd) = 0;
  virtual BOOL DeleteDefImage(DbConnection* db, const DEFIMAGEINFO* image) = 0;
  virtual BOOL DeleteDefSWPkg(DbConnection* db, const DEFSWPKGINFO* pkg) = 0;
  virtual BOOL DeletePackage(DbConnection* db, const std::wstring* packageName) = 0;
  virtual BOOL DeleteSWRepByName(DbConnection* db, const std::wstring* name) = 0;
  virtual BOOL DeleteSWRepById(DbConnection* db, std::int32_t swRepId) = 0;
  virtual BOOL DeleteSWRepPkg(DbConnection* db, const SWREPPKGINFO* entry) = 0;
  // rightIndex 0 to 16.
  virtual BOOL CheckRight(DbConnection* db, int rightIndex) = 0;
  virtual BOOL ArchiveLog(DbConnection* db, const std::wstring* fileName, const std::wstring* separator,
                          const DateTime* from, const DateTime* to) = 0;
  virtual BOOL ExportPackages(DbConnection* db, const std::wstring* fileName,
                              const std::list<std::wstring>* packageNames) = 0;
  virtual BOOL ExportDefSWPkgs(DbConnection* db, const std::wstring* fileName) = 0;
  virtual BOOL ExportDefImages(DbConnection* db, const std::wstring* fileName) = 0;
  virtual BOOL PackageExists(DbConnection* db, const std::wstring* packageName, bool* exists) = 0;
  // upgradeFile is not read and upgrade has no effect.
  virtual BOOL CanUseDB(DbConnection* db, const wchar_t* version, const wchar_t* upgradeFile, BOOL upgrade,
                        VERERR* result) = 0;
  // 1 yes, 0 no, -1 error.
  virtual int IsPackagePendingForOthers(DbConnection* db, const wchar_t* mac, const wchar_t* packageName) = 0;
  // -1 error, or 0, 1 or 2 by what became of the package.
  virtual int ArchivePackage(DbConnection* db, const std::wstring* packageName) = 0;
  // Slot 91: stores every record as ModifyClientInfo does, as one change:
  // all of them or, at the first refusal, none.
  virtual BOOL ModifyClientInfoList(DbConnection* db, const std::list<CLIENTINFO>* clients) = 0;
  // Slot 92: the first set-up of a database that has never been set up, as
  // one change: the MASTER repository's path, the first administrators and
  // the first subnets, and the database marked as set up; all of them or,
  // at the first refusal, none. Only an administrator may call it.
  virtual BOOL SetUpDatabase(DbConnection* db, const DBSETUPINFO* setup) = 0;
  // Slot 93: SetPendingUpdate for the updates of several clients, in one
  // transaction: each client's updates stand together or not at all (its
  // entry tells which, and why not), and none stands unless the whole batch
  // is committed. FALSE: nothing of the batch was written (the entries say
  // nothing then).
  virtual BOOL SetPendingUpdateBatch(DbConnection* db, std::list<CLIENTUPDATES>* batch) = 0;
  // Slot 94: DeleteClient for several clients, in one transaction: each
  // entry tells whether its client was deleted, or why not. FALSE: nothing
  // was deleted (the entries say nothing then).
  virtual BOOL DeleteClientBatch(DbConnection* db, std::list<CLIENTDELETION>* clients) = 0;
};
