// Component: IUnknown's three, and the database slots, each handing its
// arguments unchanged to the CDatabaseIF operation of the same name and
// returning that operation's result unchanged.
#include "dbserver/com/Component.h"

#include <new>

#include "dbserver/com/ComObject.h"
#include "dbserver/com/GorvantrelApp.h"
#include "dbserver/com/ModuleCounters.h"

namespace {

using DateTime = tolmira::time::DateTime;

// Every slot reaches the database through this, so all Component objects share the one CDatabaseIF
// held in the application object, and nothing is cached: it is looked up again on each call.
CDatabaseIF& Db() { return GetGorvantrelApp().m_databaseIF; }

// Deriving from ComObject with itself as the first argument lets ComObject call the two static
// hooks below and delete through Component*, so reference counting, QueryInterface and tracing all
// come from there; the class adds no lock, check or state, so concurrent calls meet only what
// CDatabaseIF does.
class Component final : public ComObject<Component, IDatabaseComponent> {
 public:
  // QueryInterface compares the requested IID with this and with IID_IUnknown; a request for any
  // other interface gets E_NOINTERFACE and a null pointer.
  static const IID& InterfaceId() { return IID_IDatabaseComponent; }
  // The prefix of each trace line, which ComObject joins to the step with two colons: the
  // constructor writes Component::constructed, and an AddRef that lifts the count from 1 to 2
  // writes Component::AddRef: 2.
  static const wchar_t* TraceName() { return L"Component"; }

  // The base has already set the reference count to 1 when this body runs; g_cComponents rises
  // here and falls only in the destructor, so it counts objects that have not yet had their last
  // Release.
  Component() {
    ++g_cComponents;
    Trace(L"constructed");
  }

  // The view name reaches CDatabaseIF::DeleteView as the same pointer; Component neither checks it
  // for null nor copies what it points to, and the same holds for every pointer argument below.
  BOOL DeleteView(DbConnection* db, const std::wstring* viewName) override { return Db().DeleteView(db, viewName); }
  // The list arrives as a pointer to a list pointer, the form every list slot uses: whatever
  // CDatabaseIF stores through it, and whatever BOOL it returns, goes back to the caller as it is.
  BOOL GetClientList(DbConnection* db, const std::wstring* viewName, const GROUPPATH* path,
                     std::list<CLIENTINFO>** list) override {
    return Db().GetClientList(db, viewName, path, list);
  }
  BOOL GetClientInfo(DbConnection* db, const std::wstring* mac, CLIENTINFO* info) override {
    return Db().GetClientInfo(db, mac, info);
  }
  // The console always gets the group descriptions of the view's levels.
  BOOL GetCurrentViewInfo(DbConnection* db, tag_VIEWINFO** view) override {
    return Db().GetCurrentViewInfo(db, view, TRUE);
  }
  BOOL GetGroupNodeList(DbConnection* db, const GROUPPATH* path, std::list<GROUPNODEINFO>** list) override {
    return Db().GetGroupNodeList(db, path, list);
  }
  BOOL GetGroupTypeList(DbConnection* db, std::list<GROUPTYPEINFO>** list) override {
    return Db().GetGroupTypeList(db, list);
  }
  BOOL GetViewList(DbConnection* db, std::list<tag_VIEWINFO>** list) override { return Db().GetViewList(db, list); }
  BOOL GetSWCategoryList(DbConnection* db, std::list<SWCATINFO>** list) override {
    return Db().GetSWCategoryList(db, list);
  }
  BOOL GetClientPackageList(DbConnection* db, const CLIENTINFO* client, std::list<SWPKGINFO>** list) override {
    return Db().GetClientPackageList(db, client, list);
  }
  BOOL GetPackageList(DbConnection* db, const std::wstring* category, std::list<SWPKGINFO>** list) override {
    return Db().GetPackageList(db, category, list);
  }
  BOOL GetUserPermission(DbConnection* db, const std::wstring* userId, PERMISSINFO** info) override {
    return Db().GetUserPermission(db, userId, info);
  }
  BOOL GetUserPermissionList(DbConnection* db, std::list<PERMISSINFO>** list) override {
    return Db().GetUserPermissionList(db, list);
  }
  BOOL GetLogEntryList(DbConnection* db, const LOGREPORTINFO* query, std::list<LOGENTRYINFO>** list) override {
    return Db().GetLogEntryList(db, query, list);
  }
  // The int is forwarded as given, like the list pointer; what it selects is decided in
  // CDatabaseIF::GetPendingUpdateListChecked, not here.
  BOOL GetPendingUpdateListChecked(DbConnection* db, int ignored, std::list<tag_UPDATEINFO>** list) override {
    return Db().GetPendingUpdateListChecked(db, ignored, list);
  }
  BOOL GetPendingUpdateList(DbConnection* db, std::list<tag_UPDATEINFO>** list) override {
    return Db().GetPendingUpdateList(db, list);
  }
  BOOL GetClientReportList(DbConnection* db, std::list<CLIENTREPORTINFO>** list) override {
    return Db().GetClientReportList(db, list);
  }
  BOOL GetLogReportList(DbConnection* db, std::list<LOGREPORTINFO>** list) override {
    return Db().GetLogReportList(db, list);
  }
  BOOL GetSubnetList(DbConnection* db, std::list<SUBNETINFO>** list) override { return Db().GetSubnetList(db, list); }
  BOOL GetParameters(DbConnection* db, PARAMTRINFO** params) override { return Db().GetParameters(db, params); }
  // One of three empty slots, with Reserved40 and Reserved46 below: each takes nothing, returns
  // nothing and never reaches CDatabaseIF.
  void Reserved23() override {}
  BOOL ModifyClientInfo(DbConnection* db, const CLIENTINFO* info) override { return Db().ModifyClientInfo(db, info); }
  BOOL SetCurrentView(DbConnection* db, const std::wstring* viewName) override {
    return Db().SetCurrentView(db, viewName);
  }
  BOOL ModifyGroupType(DbConnection* db, const std::wstring* groupName, const GROUPTYPEINFO* info) override {
    return Db().ModifyGroupType(db, groupName, info);
  }
  BOOL SetView(DbConnection* db, const std::wstring* viewName, const tag_VIEWINFO* info) override {
    return Db().SetView(db, viewName, info);
  }
  BOOL SetSWCategory(DbConnection* db, const std::wstring* category, const SWCATINFO* info) override {
    return Db().SetSWCategory(db, category, info);
  }
  BOOL SetPackage(DbConnection* db, const std::wstring* packageName, const SWPKGINFO* info) override {
    return Db().SetPackage(db, packageName, info);
  }
  // A console call is always checked for an administrator.
  BOOL SetUserPermission(DbConnection* db, const std::wstring* userId, const PERMISSINFO* info) override {
    return Db().SetUserPermission(db, userId, info, FALSE);
  }
  BOOL SetPendingUpdate(DbConnection* db, const tag_UPDATEINFO* update) override {
    return Db().SetPendingUpdate(db, update);
  }
  BOOL SetMasterRepositoryPath(DbConnection* db, const std::wstring* path) override {
    return Db().SetMasterRepositoryPath(db, path);
  }
  BOOL SetClientReport(DbConnection* db, const std::wstring* reportName, const CLIENTREPORTINFO* info) override {
    return Db().SetClientReport(db, reportName, info);
  }
  BOOL SetLogReport(DbConnection* db, const std::wstring* reportName, const LOGREPORTINFO* info) override {
    return Db().SetLogReport(db, reportName, info);
  }
  BOOL SetSubnet(DbConnection* db, const std::wstring* subnet, const SUBNETINFO* info) override {
    return Db().SetSubnet(db, subnet, info);
  }
  BOOL AddCommand(DbConnection* db, const COMMANDINFO* cmd) override { return Db().AddCommand(db, cmd); }
  // The entry goes on as a non-const pointer, as the interface declares it, unlike the const
  // records of the Set and Modify slots.
  BOOL AddLogEntry(DbConnection* db, LOGENTRYINFO* entry) override { return Db().AddLogEntry(db, entry); }
  // The BOOL is passed by value as given, so any nonzero value reaches CDatabaseIF without being
  // folded to TRUE.
  BOOL SetRunOnce(DbConnection* db, BOOL runOnce) override { return Db().SetRunOnce(db, runOnce); }
  BOOL SetParameters(DbConnection* db, const PARAMTRINFO* params) override { return Db().SetParameters(db, params); }
  void Reserved40() override {}
  BOOL DeleteClient(DbConnection* db, const std::wstring* mac) override { return Db().DeleteClient(db, mac); }
  BOOL DeleteUser(DbConnection* db, const std::wstring* userId) override { return Db().DeleteUser(db, userId); }
  BOOL DeletePendingUpdate(DbConnection* db, const tag_UPDATEINFO* update) override {
    return Db().DeletePendingUpdate(db, update);
  }
  // The report type is a plain int that Component does not range-check; which values are accepted
  // is decided in CDatabaseIF::DeleteReport.
  BOOL DeleteReport(DbConnection* db, int reportType, const std::wstring* name) override {
    return Db().DeleteReport(db, reportType, name);
  }
  BOOL DeleteSubnet(DbConnection* db, const std::wstring* subnet) override { return Db().DeleteSubnet(db, subnet); }
  void Reserved46() override {}
  // The two times go on as pointers in the order given; Component neither compares them nor checks
  // either for null.
  BOOL DeleteLogEntries(DbConnection* db, const DateTime* from, const DateTime* to) override {
    return Db().DeleteLogEntries(db, from, to);
  }
  // The DbConnection pointer returned here is the kind every other database slot takes as its
  // first argument; the connection record is passed non-const, as it is to InitUserSession.
  DbConnection* OpenDatabase(DBCONNECTINFO* info) override { return Db().OpenDatabase(info); }
  BOOL CloseDatabase(DbConnection* db) override { return Db().CloseDatabase(db); }
  // This slot takes no connection, so the text comes from the one shared CDatabaseIF rather than
  // from any DbConnection.
  const std::wstring* GetLastErrorText() override { return Db().GetLastErrorText(); }
  BOOL GetLogOptions(DbConnection* db, LOGOPTIONSINFO* options) override { return Db().GetLogOptions(db, options); }
  BOOL GetLogTimeRange(DbConnection* db, DateTime* first, DateTime* last) override {
    return Db().GetLogTimeRange(db, first, last);
  }
  BOOL GetDefImageList(DbConnection* db, std::list<DEFIMAGEINFO>** list) override {
    return Db().GetDefImageList(db, list);
  }
  // The image number is a fixed 32-bit integer, as are the repository ids of the ById slots below,
  // and it is passed on without a check.
  BOOL GetDefSWPkgList(DbConnection* db, std::int32_t defImgNum, std::list<DEFSWPKGINFO>** list) override {
    return Db().GetDefSWPkgList(db, defImgNum, list);
  }
  BOOL GetGroupValueList(DbConnection* db, const std::wstring* groupDesc, std::list<std::wstring>** list) override {
    return Db().GetGroupValueList(db, groupDesc, list);
  }
  BOOL GetPackageInfo(DbConnection* db, const std::wstring* packageName, SWPKGINFO** info) override {
    return Db().GetPackageInfo(db, packageName, info);
  }
  BOOL GetSmallFlashClientList(DbConnection* db, const DEFIMAGEINFO* image, std::list<CLIENTINFO>** list) override {
    return Db().GetSmallFlashClientList(db, image, list);
  }
  BOOL GetClientImageList(DbConnection* db, const DEFIMAGEINFO* clientFilter, const DEFIMAGEINFO* image,
                          std::list<CLIENTIMAGEINFO>** list) override {
    return Db().GetClientImageList(db, clientFilter, image, list);
  }
  BOOL GetMatchingDefImageList(DbConnection* db, const DEFIMAGEINFO* key, std::list<DEFIMAGEINFO>** list) override {
    return Db().GetMatchingDefImageList(db, key, list);
  }
  BOOL InitUserSession(DbConnection* db, DBCONNECTINFO* info, const std::wstring* userName) override {
    return Db().InitUserSession(db, info, userName);
  }
  BOOL GetSWRepByName(DbConnection* db, const std::wstring* name, SWREPINFO** info) override {
    return Db().GetSWRepByName(db, name, info);
  }
  BOOL GetSWRepById(DbConnection* db, std::int32_t swRepId, SWREPINFO** info) override {
    return Db().GetSWRepById(db, swRepId, info);
  }
  BOOL GetSWRepList(DbConnection* db, std::list<SWREPINFO>** list) override { return Db().GetSWRepList(db, list); }
  BOOL GetClientSWRepList(DbConnection* db, const std::list<CLIENTINFO>* clients,
                          std::list<SWREPINFO>** list) override {
    return Db().GetClientSWRepList(db, clients, list);
  }
  // AddClient and AddDefImage, unlike the Add slots after them, pass their record non-const,
  // exactly as the interface declares.
  BOOL AddClient(DbConnection* db, CLIENTINFO* client) override { return Db().AddClient(db, client); }
  BOOL AddDefImage(DbConnection* db, DEFIMAGEINFO* image) override { return Db().AddDefImage(db, image); }
  BOOL AddDefSWPkg(DbConnection* db, const DEFSWPKGINFO* pkg) override { return Db().AddDefSWPkg(db, pkg); }
  BOOL AddSWRep(DbConnection* db, const SWREPINFO* rep) override { return Db().AddSWRep(db, rep); }
  BOOL AddSWRepPkg(DbConnection* db, const SWREPPKGINFO* entry) override { return Db().AddSWRepPkg(db, entry); }
  BOOL SetLogOptions(DbConnection* db, const LOGOPTIONSINFO* options) override {
    return Db().SetLogOptions(db, options);
  }
  BOOL ModifyDefImage(DbConnection* db, const DEFIMAGEINFO* oldImage, const DEFIMAGEINFO* newImage) override {
    return Db().ModifyDefImage(db, oldImage, newImage);
  }
  BOOL ModifyDefSWPkg(DbConnection* db, const DEFSWPKGINFO* oldPkg, const DEFSWPKGINFO* newPkg) override {
    return Db().ModifyDefSWPkg(db, oldPkg, newPkg);
  }
  BOOL ModifySWRepByName(DbConnection* db, const std::wstring* name, const SWREPINFO* info) override {
    return Db().ModifySWRepByName(db, name, info);
  }
  BOOL ModifySWRepById(DbConnection* db, std::int32_t swRepId, const SWREPINFO* info) override {
    return Db().ModifySWRepById(db, swRepId, info);
  }
  BOOL DeleteCommand(DbConnection* db, COMMANDINFO* cmd) override { return Db().DeleteCommand(db, cmd); }
  BOOL DeleteDefImage(DbConnection* db, const DEFIMAGEINFO* image) override { return Db().DeleteDefImage(db, image); }
  BOOL DeleteDefSWPkg(DbConnection* db, const DEFSWPKGINFO* pkg) override { return Db().DeleteDefSWPkg(db, pkg); }
  BOOL DeletePackage(DbConnection* db, const std::wstring* packageName) override {
    return Db().DeletePackage(db, packageName);
  }
  BOOL DeleteSWRepByName(DbConnection* db, const std::wstring* name) override {
    return Db().DeleteSWRepByName(db, name);
  }
  BOOL DeleteSWRepById(DbConnection* db, std::int32_t swRepId) override { return Db().DeleteSWRepById(db, swRepId); }
  BOOL DeleteSWRepPkg(DbConnection* db, const SWREPPKGINFO* entry) override { return Db().DeleteSWRepPkg(db, entry); }
  // The right index is forwarded as a bare int, so both its meaning and its range are set by
  // CDatabaseIF::CheckRight.
  BOOL CheckRight(DbConnection* db, int rightIndex) override { return Db().CheckRight(db, rightIndex); }
  BOOL ArchiveLog(DbConnection* db, const std::wstring* fileName, const std::wstring* separator, const DateTime* from,
                  const DateTime* to) override {
    return Db().ArchiveLog(db, fileName, separator, from, to);
  }
  BOOL ExportPackages(DbConnection* db, const std::wstring* fileName,
                      const std::list<std::wstring>* packageNames) override {
    return Db().ExportPackages(db, fileName, packageNames);
  }
  BOOL ExportDefSWPkgs(DbConnection* db, const std::wstring* fileName) override {
    return Db().ExportDefSWPkgs(db, fileName);
  }
  BOOL ExportDefImages(DbConnection* db, const std::wstring* fileName) override {
    return Db().ExportDefImages(db, fileName);
  }
  // Two results reach the caller, the bool behind the pointer and the returned BOOL, each as
  // CDatabaseIF::PackageExists leaves it.
  BOOL PackageExists(DbConnection* db, const std::wstring* packageName, bool* exists) override {
    return Db().PackageExists(db, packageName, exists);
  }
  // Unlike most slots, the version and upgrade file arrive as raw wide-character pointers rather
  // than std::wstring pointers, and a VERERR pointer travels alongside the BOOL.
  BOOL CanUseDB(DbConnection* db, const wchar_t* version, const wchar_t* upgradeFile, BOOL upgrade,
                VERERR* result) override {
    return Db().CanUseDB(db, version, upgradeFile, upgrade, result);
  }
  // This slot and ArchivePackage return int, not BOOL; the value is handed back without being
  // narrowed, so callers see whatever int the operation yields.
  int IsPackagePendingForOthers(DbConnection* db, const wchar_t* mac, const wchar_t* packageName) override {
    return Db().IsPackagePendingForOthers(db, mac, packageName);
  }
  int ArchivePackage(DbConnection* db, const std::wstring* packageName) override {
    return Db().ArchivePackage(db, packageName);
  }
  BOOL ModifyClientInfoList(DbConnection* db, const std::list<CLIENTINFO>* clients) override {
    return Db().ModifyClientInfoList(db, clients);
  }
  BOOL SetUpDatabase(DbConnection* db, const DBSETUPINFO* setup) override { return Db().SetUpDatabase(db, setup); }
  // The batch lists are passed non-const and unchanged, so any change CDatabaseIF makes to them
  // would be visible to the caller.
  BOOL SetPendingUpdateBatch(DbConnection* db, std::list<CLIENTUPDATES>* batch) override {
    return Db().SetPendingUpdateBatch(db, batch);
  }
  BOOL DeleteClientBatch(DbConnection* db, std::list<CLIENTDELETION>* clients) override {
    return Db().DeleteClientBatch(db, clients);
  }

 private:
  // ComObject::Release deletes through a Component pointer, which needs access to the private
  // destructor; with it private, nothing else can destroy a Component, and none can live on the
  // stack.
  friend class ComObject<Component, IDatabaseComponent>;
  // This runs only from the last Release; Trace is static and needs only TraceName, so it still
  // works here, and the counter falls before the object's memory is freed.
  ~Component() override {
    --g_cComponents;
    Trace(L"destroyed");
  }
};

}  // namespace

// Nothrow new gives nullptr instead of throwing when memory is short, and then the constructor
// never runs, so g_cComponents is untouched; on success the pointer holds the object's single
// starting reference, which ComponentFactory::CreateInstance gives up after its QueryInterface.
IDatabaseComponent* NewComponent() { return new (std::nothrow) Component; }
