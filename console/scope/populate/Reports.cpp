// The Report Manager's saved reports and what they list: the clients of a
// client listing and the audit-log entries of a log report.
#include "console/scope/ComponentData.h"
#include "console/scope/populate/ColumnTexts.h"
#include "console/tree/NodeTypes.h"

namespace {

constexpr const wchar_t* kNoReportRightText =
    L"You do not have permission to create or view reports.  Please contact your administrator to obtain "
    L"permission.";
// The image index shared by saved client listings and saved log reports.
constexpr std::int32_t kSavedReportImage = 14;

}  // namespace

bool CComponentData::PopulateClientListings(CNode* node) {
  if (RequireHandle(node) == nullptr) return false;
  // Both report folders need the REPORT right; the handle check comes first, so the rights check
  // always gets a valid handle.
  if (!HasRight(node, &CPermissions::REPORT, kNoReportRightText)) return false;
  std::list<CLIENTREPORTINFO>* reports = nullptr;
  if (!Database()->GetClientReportList(node->m_pDatabaseHandle, &reports) || reports == nullptr) {
    ShowLastError();
    return false;
  }
  const std::list<CLIENTREPORTINFO> entries = *reports;
  for (const CLIENTREPORTINFO& report : entries) {
    // Each saved listing is inserted into the scope pane with NODETYPE_LISTED_CLIENT as its child
    // item type, and the report record is attached directly to the returned node.
    AddChildNode(node, NODETYPE_CLIENT_LISTING, report.NAME, report.DESCRIPTION, kSavedReportImage,
                 NODETYPE_LISTED_CLIENT, true, false)
        ->SetClientReportInfo(report);
  }
  return true;
}

bool CComponentData::PopulateListingClients(CNode* node) {
  IDatabaseComponent* database = Database();
  // Needs the report record a listing node received when it was added; if that record, the node or
  // the database is missing, the null-pointer message is shown.
  if (node == nullptr || database == nullptr || !node->m_pClientReportInfo) {
    ShowNullPointer();
    return false;
  }
  const CLIENTREPORTINFO& report = *node->m_pClientReportInfo;
  GROUPPATH path;
  // Only non-empty group names are set in the path, and they point into the node's own report
  // record. Example: groups "East", "", "" set level 1 alone.
  for (std::size_t level = 0; level < path.GROUP.size(); ++level) {
    if (!report.GROUP[level].empty()) path.GROUP[level] = &report.GROUP[level];
  }
  std::list<CLIENTINFO>* clients = nullptr;
  // The report's saved view name is passed together with the path.
  if (!database->GetClientList(node->m_pDatabaseHandle, &report.VIEWNAME, &path, &clients) || clients == nullptr) {
    ShowLastError();
    return false;
  }
  const std::list<CLIENTINFO> entries = *clients;
  const NodeTypeDef def = *FindNodeType(NODETYPE_LISTED_CLIENT);
  for (const CLIENTINFO& client : entries) {
    CNode* item = AddChildNode(node, NODETYPE_LISTED_CLIENT, client.CLNAME, L"", def.image, 0, false, false);
    item->SetClientInfo(client);
    SetClientColumns(*item, client);
  }
  return true;
}

bool CComponentData::PopulateLogReports(CNode* node) {
  if (RequireHandle(node) == nullptr) return false;
  if (!HasRight(node, &CPermissions::REPORT, kNoReportRightText)) return false;
  std::list<LOGREPORTINFO>* reports = nullptr;
  if (!Database()->GetLogReportList(node->m_pDatabaseHandle, &reports) || reports == nullptr) {
    ShowLastError();
    return false;
  }
  const std::list<LOGREPORTINFO> entries = *reports;
  for (const LOGREPORTINFO& report : entries) {
    // Each saved log report is inserted into the scope pane with NODETYPE_LOG_ENTRY as its child
    // item type.
    AddChildNode(node, NODETYPE_LOG_REPORT, report.NAME, report.DESCRIPTION, kSavedReportImage, NODETYPE_LOG_ENTRY,
                 true, false)
        ->SetLogReportInfo(report);
  }
  return true;
}

bool CComponentData::PopulateLogEntries(CNode* node) {
  IDatabaseComponent* database = Database();
  if (node == nullptr || database == nullptr || !node->m_pLogReportInfo) {
    ShowNullPointer();
    return false;
  }
  std::list<LOGENTRYINFO>* logEntries = nullptr;
  if (!database->GetLogEntryList(node->m_pDatabaseHandle, node->m_pLogReportInfo.get(), &logEntries) ||
      logEntries == nullptr) {
    ShowLastError();
    return false;
  }
  const std::list<LOGENTRYINFO> entries = *logEntries;
  // Every entry shares its report's description. Each entry is named by its creation time, shown
  // to the minute, so two entries made within the same minute get the same name.
  const std::wstring description = node->m_pLogReportInfo->DESCRIPTION;
  for (const LOGENTRYINFO& entry : entries) {
    const std::wstring created = DateColumnText(entry.CREATETIME);
    CNode* item =
        AddChildNode(node, NODETYPE_LOG_ENTRY, created, description, LogEntryImage(entry.ERRCODE), 0, false, false);
    const std::wstring* const texts[] = {&created,       &entry.USERID,   &entry.ACTION,  &entry.CLNAME,
                                         &entry.CLMACADD, &entry.IPADDR, &entry.SWPKGNAM, &entry.ERRDESC};
    int column = 0;
    // Columns 0 to 7 are the creation time, user, action, client name, MAC address, IP address,
    // package and error description.
    for (const std::wstring* text : texts) item->SetColumnText(column++, *text);
  }
  return true;
}
