#pragma once
// CDatabaseIF: every database operation of the server. One instance, held by
// the library's application object, serves all calls of IDatabaseComponent,
// whose slots forward to the operations of the same name.
//
// Conventions of every operation:
// - `db` is the connection handle that OpenDatabase returned (a DbConnection
//   the console treats as opaque and passes back unchanged).
// - Texts are passed as pointers to the caller's std::wstring, records by
//   pointer; both stay the caller's. An argument `std::list<X>**` or `X**`
//   receives the address of one of the module-global results of
//   ResultLists.h.
// - The result is TRUE on success. On failure it is FALSE (nullptr from
//   OpenDatabase, -1 from IsPackagePendingForOthers and ArchivePackage) and
//   exactly one text has been stored with SetLastErrorText; a success never
//   changes that text. No exception leaves an operation: database errors are
//   caught and their message becomes the last-error text.
// - Values from callers reach the database as statement parameters, never as
//   statement text.
//
// Not thread-safe: all calls come from the console's one thread.
//
// The operations are implemented in DatabaseIF.cpp (the frame) and in one
// DatabaseIF_<area>.cpp per area.
#include <array>
#include <cstdint>
#include <exception>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dbserver/recordset/ClientRecordsets.h"
#include "dbserver/recordset/DbConnection.h"
#include "dbserver/operations/Records.h"
#include "platform/base/win_types.h"
#include "platform/odbc/statement/value.h"
#include "platform/time/datetime.h"

class CDatabaseIF {
 public:
  using DateTime = tolmira::time::DateTime;
  // Group names or labels of a view's three levels.
  using GroupTriple = std::array<std::wstring, 3>;

  CDatabaseIF();
  virtual ~CDatabaseIF();
  CDatabaseIF(const CDatabaseIF&) = delete;
  CDatabaseIF& operator=(const CDatabaseIF&) = delete;

  // ---- The operations of IDatabaseComponent, in slot order (4 to 90; 23, 40
  // ---- and 46 are reserved).
  BOOL DeleteView(DbConnection* db, const std::wstring* viewName);  // 4
  BOOL GetClientList(DbConnection* db, const std::wstring* viewName, const GROUPPATH* path,
                     std::list<CLIENTINFO>** list);                                 // 5
  BOOL GetClientInfo(DbConnection* db, const std::wstring* mac, CLIENTINFO* info);  // 6
  // The interface passes TRUE for resolveGroups; internal callers FALSE.
  BOOL GetCurrentViewInfo(DbConnection* db, tag_VIEWINFO** view, BOOL resolveGroups);                  // 7
  BOOL GetGroupNodeList(DbConnection* db, const GROUPPATH* path, std::list<GROUPNODEINFO>** list);     // 8
  BOOL GetGroupTypeList(DbConnection* db, std::list<GROUPTYPEINFO>** list);                            // 9
  BOOL GetViewList(DbConnection* db, std::list<tag_VIEWINFO>** list);                                  // 10
  BOOL GetSWCategoryList(DbConnection* db, std::list<SWCATINFO>** list);                               // 11
  BOOL GetClientPackageList(DbConnection* db, const CLIENTINFO* client, std::list<SWPKGINFO>** list);  // 12
  BOOL GetPackageList(DbConnection* db, const std::wstring* category, std::list<SWPKGINFO>** list);    // 13
  BOOL GetUserPermission(DbConnection* db, const std::wstring* userId, PERMISSINFO** info);            // 14
  BOOL GetUserPermissionList(DbConnection* db, std::list<PERMISSINFO>** list);                         // 15
  BOOL GetLogEntryList(DbConnection* db, const LOGREPORTINFO* query, std::list<LOGENTRYINFO>** list);  // 16
  BOOL GetPendingUpdateListChecked(DbConnection* db, int ignored, std::list<tag_UPDATEINFO>** list);   // 17
  BOOL GetPendingUpdateList(DbConnection* db, std::list<tag_UPDATEINFO>** list);                       // 18
  BOOL GetClientReportList(DbConnection* db, std::list<CLIENTREPORTINFO>** list);                      // 19
  BOOL GetLogReportList(DbConnection* db, std::list<LOGREPORTINFO>** list);                            // 20
  BOOL GetSubnetList(DbConnection* db, std::list<SUBNETINFO>** list);                                  // 21
  BOOL GetParameters(DbConnection* db, PARAMTRINFO** params);                                          // 22
  BOOL ModifyClientInfo(DbConnection* db, const CLIENTINFO* info);                                     // 24
  BOOL SetCurrentView(DbConnection* db, const std::wstring* viewName);                                 // 25
  BOOL ModifyGroupType(DbConnection* db, const std::wstring* groupName, const GROUPTYPEINFO* info);    // 26
  BOOL SetView(DbConnection* db, const std::wstring* viewName, const tag_VIEWINFO* info);              // 27
  BOOL SetSWCategory(DbConnection* db, const std::wstring* category, const SWCATINFO* info);           // 28
  BOOL SetPackage(DbConnection* db, const std::wstring* packageName, const SWPKGINFO* info);           // 29
  // The interface passes FALSE for noAdminCheck; only the first-run login TRUE.
  BOOL SetUserPermission(DbConnection* db, const std::wstring* userId, const PERMISSINFO* info,
                         BOOL noAdminCheck);                                                             // 30
  BOOL SetPendingUpdate(DbConnection* db, const tag_UPDATEINFO* update);                                 // 31
  BOOL SetMasterRepositoryPath(DbConnection* db, const std::wstring* path);                              // 32
  BOOL SetClientReport(DbConnection* db, const std::wstring* reportName, const CLIENTREPORTINFO* info);  // 33
  BOOL SetLogReport(DbConnection* db, const std::wstring* reportName, const LOGREPORTINFO* info);        // 34
  BOOL SetSubnet(DbConnection* db, const std::wstring* subnet, const SUBNETINFO* info);                  // 35
  BOOL AddCommand(DbConnection* db, const COMMANDINFO* cmd);                                             // 36
  BOOL AddLogEntry(DbConnection* db, LOGENTRYINFO* entry);                                               // 37
  BOOL SetRunOnce(DbConnection* db, BOOL runOnce);                                                       // 38
  BOOL SetParameters(DbConnection* db, const PARAMTRINFO* params);                                       // 39
  BOOL DeleteClient(DbConnection* db, const std::wstring* mac);                                          // 41
  BOOL DeleteUser(DbConnection* db, const std::wstring* userId);                                         // 42
  BOOL DeletePendingUpdate(DbConnection* db, const tag_UPDATEINFO* update);                              // 43
  // reportType 0: client report, 2: log report.
  BOOL DeleteReport(DbConnection* db, int reportType, const std::wstring* name);      // 44
  BOOL DeleteSubnet(DbConnection* db, const std::wstring* subnet);                    // 45
  BOOL DeleteLogEntries(DbConnection* db, const DateTime* from, const DateTime* to);  // 47
  // A new connection, owned by the caller until CloseDatabase; nullptr on failure.
  DbConnection* OpenDatabase(DBCONNECTINFO* info);  // 48
  // Deletes the connection (nullptr is ignored); kept recordsets on it are detached.
  BOOL CloseDatabase(DbConnection* db);  // 49
  // The last-error text itself; its address never changes.
  const std::wstring* GetLastErrorText() const;                             // 50
  BOOL GetLogOptions(DbConnection* db, LOGOPTIONSINFO* options);            // 51
  BOOL GetLogTimeRange(DbConnection* db, DateTime* first, DateTime* last);  // 52
  BOOL GetDefImageList(DbConnection* db, std::list<DEFIMAGEINFO>** list);   // 53
  // defImgNum 0: every configuration.
  BOOL GetDefSWPkgList(DbConnection* db, std::int32_t defImgNum, std::list<DEFSWPKGINFO>** list);           // 54
  BOOL GetGroupValueList(DbConnection* db, const std::wstring* groupDesc, std::list<std::wstring>** list);  // 55
  BOOL GetPackageInfo(DbConnection* db, const std::wstring* packageName, SWPKGINFO** info);                 // 56
  BOOL GetSmallFlashClientList(DbConnection* db, const DEFIMAGEINFO* image, std::list<CLIENTINFO>** list);  // 57
  BOOL GetClientImageList(DbConnection* db, const DEFIMAGEINFO* clientFilter, const DEFIMAGEINFO* image,
                          std::list<CLIENTIMAGEINFO>** list);                                                    // 58
  BOOL GetMatchingDefImageList(DbConnection* db, const DEFIMAGEINFO* key, std::list<DEFIMAGEINFO>** list);       // 59
  BOOL InitUserSession(DbConnection* db, DBCONNECTINFO* info, const std::wstring* userName);                     // 60
  BOOL GetSWRepByName(DbConnection* db, const std::wstring* name, SWREPINFO** info);                             // 61
  BOOL GetSWRepById(DbConnection* db, std::int32_t swRepId, SWREPINFO** info);                                   // 62
  BOOL GetSWRepList(DbConnection* db, std::list<SWREPINFO>** list);                                              // 63
  BOOL GetClientSWRepList(DbConnection* db, const std::list<CLIENTINFO>* clients, std::list<SWREPINFO>** list);  // 64
  BOOL AddClient(DbConnection* db, CLIENTINFO* client);                                                          // 65
  BOOL AddDefImage(DbConnection* db, DEFIMAGEINFO* image);                                                       // 66
  BOOL AddDefSWPkg(DbConnection* db, const DEFSWPKGINFO* pkg);                                                   // 67
  BOOL AddSWRep(DbConnection* db, const SWREPINFO* rep);                                                         // 68
  BOOL AddSWRepPkg(DbConnection* db, const SWREPPKGINFO* entry);                                                 // 69
  BOOL SetLogOptions(DbConnection* db, const LOGOPTIONSINFO* options);                                           // 70
  BOOL ModifyDefImage(DbConnection* db, const DEFIMAGEINFO* oldImage, const DEFIMAGEINFO* newImage);             // 71
  BOOL ModifyDefSWPkg(DbConnection* db, const DEFSWPKGINFO* oldPkg, const DEFSWPKGINFO* newPkg);                 // 72
  BOOL ModifySWRepByName(DbConnection* db, const std::wstring* name, const SWREPINFO* info);                     // 73
  BOOL ModifySWRepById(DbConnection* db, std::int32_t swRepId, const SWREPINFO* info);                           // 74
  BOOL DeleteCommand(DbConnection* db, COMMANDINFO* cmd);                                                        // 75
  BOOL DeleteDefImage(DbConnection* db, const DEFIMAGEINFO* image);                                              // 76
  BOOL DeleteDefSWPkg(DbConnection* db, const DEFSWPKGINFO* pkg);                                                // 77
  BOOL DeletePackage(DbConnection* db, const std::wstring* packageName);                                         // 78
  BOOL DeleteSWRepByName(DbConnection* db, const std::wstring* name);                                            // 79
  BOOL DeleteSWRepById(DbConnection* db, std::int32_t swRepId);                                                  // 80
  BOOL DeleteSWRepPkg(DbConnection* db, const SWREPPKGINFO* entry);                                              // 81
  // rightIndex 0 to 16, in PERMISS binding order after USERID.
  BOOL CheckRight(DbConnection* db, int rightIndex);  // 82
  BOOL ArchiveLog(DbConnection* db, const std::wstring* fileName, const std::wstring* separator, const DateTime* from,
                  const DateTime* to);  // 83
  BOOL ExportPackages(DbConnection* db, const std::wstring* fileName,
                      const std::list<std::wstring>* packageNames);                     // 84
  BOOL ExportDefSWPkgs(DbConnection* db, const std::wstring* fileName);                 // 85
  BOOL ExportDefImages(DbConnection* db, const std::wstring* fileName);                 // 86
  BOOL PackageExists(DbConnection* db, const std::wstring* packageName, bool* exists);  // 87
  // upgradeFile is not read and upgrade has no effect.
  BOOL CanUseDB(DbConnection* db, const wchar_t* version, const wchar_t* upgradeFile, BOOL upgrade,
                VERERR* result);  // 88
  // 1 yes, 0 no, -1 error.
  int IsPackagePendingForOthers(DbConnection* db, const wchar_t* mac, const wchar_t* packageName);  // 89
  // -1 error, or 0, 1 or 2 by what became of the package.
  int ArchivePackage(DbConnection* db, const std::wstring* packageName);  // 90
  BOOL ModifyClientInfoList(DbConnection* db, const std::list<CLIENTINFO>* clients);  // 91
  // The administrator's first set-up of a database (DatabaseIF_Setup.cpp).
  BOOL SetUpDatabase(DbConnection* db, const DBSETUPINFO* setup);  // 92
  // A distribution's clients, a batch at a time (DatabaseIF_Pending.cpp).
  BOOL SetPendingUpdateBatch(DbConnection* db, std::list<CLIENTUPDATES>* batch);  // 93
  // The clients of a selection deleted together (DatabaseIF_ClientDeletion.cpp).
  BOOL DeleteClientBatch(DbConnection* db, std::list<CLIENTDELETION>* clients);  // 94

  // ---- The frame.
  // Replaces the last-error text; every failure path ends here.
  void SetLastErrorText(std::wstring_view text);
  // The last-error text of a caught exception: a database error's message
  // (an odbc::Error's driver text), cut to 255 characters.
  void SetLastErrorText(const std::exception& error);
  // That text without storing it.
  static std::wstring ErrorText(const std::exception& error);
  // Opens `set` on its table (or on `sql`). When it does not open, the
  // last-error text becomes `failure` (a database error is only traced) and
  // the result is FALSE.
  BOOL OpenRecordset(Recordset& set, Recordset::OpenType type, std::wstring_view failure, std::wstring_view sql = {});
  // A copy of the current user's id (a PERMISS.USERID); empty until one is set.
  std::wstring GetCurrentUser() const;
  // Debug dumps to the debug trace: each client's name, each text.
  void TraceClientList(const std::list<CLIENTINFO>& list) const;
  void TraceStringList(const std::list<std::wstring>& list) const;

  // ---- Connection and user session.
  BOOL SetCurrentUser(DbConnection* db, const std::wstring* user, BOOL firstRun);
  // The current user's PERMISS.VIEWNAME; empty on failure (with a last-error text).
  std::wstring GetCurrentViewName(DbConnection* db);
  BOOL ReadParameters(DbConnection* db, PARAMTRINFO* out);

  // ---- Users and rights. Each test reads the current user's PERMISS row
  // ---- afresh and stores its refusal text on FALSE.
  BOOL IsAdministrator(DbConnection* db);
  BOOL IsSoftwareManager(DbConnection* db);
  BOOL CanManagePrivateView(DbConnection* db);
  BOOL CanChangeClientInfo(DbConnection* db);
  BOOL CanDeleteClient(DbConnection* db);
  BOOL CanRegisterPackage(DbConnection* db);
  BOOL CanManageSWCategory(DbConnection* db);
  BOOL CanReport(DbConnection* db);
  BOOL CountAdministrators(DbConnection* db, int* count);

  // ---- Audit log.
  // TRUE when the category's flag is on (an unknown index counts as off).
  BOOL IsLogOptionOn(DbConnection* db, unsigned category);
  // CREATETIME now, USERID the current user, ERRCODE 0; the other texts empty.
  void InitLogEntry(LOGENTRYINFO* entry);

  // ---- Pending updates.
  BOOL RenumberPendingUpdates(DbConnection* db, const std::wstring& mac);

  // ---- Views and group types.
  // Reads one view into g_CurrentView (*view = its address).
  BOOL GetViewInfo(DbConnection* db, const std::wstring* viewName, tag_VIEWINFO** view, BOOL resolveGroups);
  BOOL SetUserView(DbConnection* db, const std::wstring* viewName);
  BOOL CreateView(DbConnection* db, const tag_VIEWINFO* info);
  BOOL ModifyView(DbConnection* db, const tag_VIEWINFO* oldView, const tag_VIEWINFO* info);
  BOOL RemoveView(DbConnection* db, const tag_VIEWINFO* view);
  // Labels to group names and back through GROUPTYPE (group4 to group6
  // never match; an empty input gives an empty output; an input without a
  // match leaves its output alone).
  BOOL LookupGroupNames(DbConnection* db, const GroupTriple& labels, GroupTriple& names);
  BOOL LookupGroupDescs(DbConnection* db, const GroupTriple& names, GroupTriple& labels);

  // ---- Clients.
  // Appends ", ?" (or ", column = ?") to a statement under construction, with
  // the value as its parameter, or ", NULL" (", column = NULL") for an
  // empty value.
  void AddSQLValue(std::wstring* sql, std::vector<tolmira::odbc::Value>* parameters, std::wstring column,
                   std::wstring value);

  // ---- Repositories: the work of the by-name and by-id pairs, on a WHERE
  // ---- condition with its parameters.
  BOOL GetSWRep(DbConnection* db, const SqlCondition& condition, SWREPINFO* info);
  BOOL ModifySWRep(DbConnection* db, const SqlCondition& condition, const SWREPINFO* info);
  BOOL DeleteSWRep(DbConnection* db, const SqlCondition& condition);

  // ---- Table exports.
  BOOL WriteExportFile(const std::wstring& text, const std::wstring* fileName);

 protected:
  // Deletes the recordset the member keeps, puts a new one on `db` there and
  // returns it. The kept one stays in the member after the call (closed)
  // until the next such call or the destructor.
  template <typename Set>
  Set& RenewKeptRecordset(std::unique_ptr<Set>& member, DbConnection* db) {
    member.reset();
    member = std::make_unique<Set>(db);
    return *member;
  }

  std::wstring m_strLastError;
  std::wstring m_strCurrentUser;
  // Recordsets kept between calls; a connection that closes detaches them.
  std::unique_ptr<CPermissRecordset> m_pPermissSet;
  std::unique_ptr<CClientRecordset> m_pClientSet;
  std::unique_ptr<CClntViewRecordset> m_pClntViewSet;
  std::unique_ptr<CGroupTypeRecordset> m_pGroupTypeSet;
};
