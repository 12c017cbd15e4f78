#pragma once
// The server's module-global results. A list operation empties its list,
// refills it and hands out its address; a single-record operation hands out
// the record's address and overwrites it. The caller only reads them, and
// each stays valid and unchanged until the next call of an operation that
// refills or empties the same object (two operations that share one
// overwrite each other's result). They live as long as the library.
#include <list>
#include <string>

#include "dbserver/operations/Records.h"

extern std::list<GROUPTYPEINFO> g_GroupTypeList;        // GetGroupTypeList
extern std::list<tag_VIEWINFO> g_ViewList;              // GetViewList
extern std::list<GROUPNODEINFO> g_GroupNodeList;        // GetGroupNodeList
extern std::list<CLIENTINFO> g_ClientList;              // GetClientList, GetSmallFlashClientList
extern std::list<SWCATINFO> g_SWCategoryList;           // GetSWCategoryList
extern std::list<SWPKGINFO> g_SWPackageList;            // GetPackageList, GetClientPackageList; emptied by SetPackage
extern std::list<PERMISSINFO> g_PermissionList;         // GetUserPermissionList
extern std::list<LOGENTRYINFO> g_LogEntryList;          // GetLogEntryList
extern std::list<tag_UPDATEINFO> g_UpdateList;          // GetPendingUpdateList(Checked); emptied by SetPendingUpdate
extern std::list<LOGREPORTINFO> g_LogReportList;        // GetLogReportList
extern std::list<SUBNETINFO> g_SubnetList;              // GetSubnetList
extern std::list<CLIENTREPORTINFO> g_ClientReportList;  // GetClientReportList
extern std::list<std::wstring> g_GroupValueList;        // GetGroupValueList
extern std::list<CLIENTIMAGEINFO> g_ClientImageList;    // GetClientImageList
extern std::list<DEFIMAGEINFO> g_DefImageList;          // GetDefImageList, GetMatchingDefImageList
extern std::list<DEFSWPKGINFO> g_DefSWPkgList;          // GetDefSWPkgList
extern std::list<SWREPINFO> g_SWRepList;                // GetSWRepList, GetClientSWRepList

extern tag_VIEWINFO g_CurrentView;    // GetCurrentViewInfo, GetViewInfo
extern PERMISSINFO g_UserPermission;  // GetUserPermission
extern PARAMTRINFO g_Parameters;      // GetParameters
extern SWPKGINFO g_SWPackageInfo;     // GetPackageInfo
extern SWREPINFO g_SWRepInfo;         // GetSWRepByName, GetSWRepById

// Empties the seventeen lists.
void EmptyResultLists();
