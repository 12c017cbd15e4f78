// Saved reports: client reports (CLIENTSREPORT) and log reports (LOGREPORT),
// listed, kept and deleted by administrators and holders of the REPORT
// right. Reports belong to the database, not to a user.
#include <string>

#include "dbserver/operations/DatabaseIF.h"
#include "dbserver/recordset/FieldValues.h"
#include "dbserver/operations/PermissionRecord.h"
#include "dbserver/operations/ResultLists.h"
#include "dbserver/recordset/TableRecordsets.h"
#include "platform/odbc/connection.h"
#include "platform/odbc/error.h"
#include "platform/text/format.h"

namespace odbc = tolmira::odbc;

namespace {

// The reportType values DeleteReport accepts: 0 deletes from clientsreport and 2 from logreport.
// Any other value, 1 included, is refused with "Unknown report type".
constexpr int kClientReport = 0;
constexpr int kLogReport = 2;

// The checks every list and save makes: a current user who is an
// administrator or may report.
BOOL MayUseReports(CDatabaseIF& server, DbConnection* db) {
  // An empty current user is refused with its own text before any right is asked. The right checks
  // that follow set no text in this function.
  if (server.GetCurrentUser().empty()) {
    server.SetLastErrorText(L"User name not known!");
    return FALSE;
  }
  // Either right is enough. CanReport is asked only when IsAdministrator says no.
  return server.IsAdministrator(db) || server.CanReport(db) ? TRUE : FALSE;
}

// Copies one CLIENTSREPORT row into the record, with the three group columns filling GROUP in
// order.
CLIENTREPORTINFO ReadReport(const CClientReportRecordset& row) {
  return {row.m_NAME, row.m_DESCRIPTION, row.m_VIEWNAME, {row.m_GROUP1, row.m_GROUP2, row.m_GROUP3}};
}

// The trailing {} leaves the client MAC filter empty, because LOGREPORT has no column for it.
LOGREPORTINFO ReadReport(const CLogReportRecordset& row) {
  return {row.m_NAME, row.m_DESCRIPTION, row.m_USERID, row.m_STARTTIME, row.m_ENDTIME, {}};
}

// NAME is written as given, since SaveReport has already refused an empty one; the other texts go
// through SetTextOrNull.
void WriteReport(CClientReportRecordset& row, const CLIENTREPORTINFO& info) {
  row.m_NAME = info.NAME;
  SetTextOrNull(row, row.m_DESCRIPTION, info.DESCRIPTION);
  SetTextOrNull(row, row.m_VIEWNAME, info.VIEWNAME);
  SetTextOrNull(row, row.m_GROUP1, info.GROUP[0]);
  SetTextOrNull(row, row.m_GROUP2, info.GROUP[1]);
  SetTextOrNull(row, row.m_GROUP3, info.GROUP[2]);
}

// The client MAC filter of the record has no column.
void WriteReport(CLogReportRecordset& row, const LOGREPORTINFO& info) {
  row.m_NAME = info.NAME;
  SetTextOrNull(row, row.m_DESCRIPTION, info.DESCRIPTION);
  SetTextOrNull(row, row.m_USERID, info.USERID);
  SetDateOrNull(row, row.m_STARTTIME, info.STARTTIME);
  SetDateOrNull(row, row.m_ENDTIME, info.ENDTIME);
}

// The list procedure of both kinds.
template <typename Set, typename Info>
BOOL ListReports(CDatabaseIF& server, DbConnection* db, std::list<Info>& result, std::list<Info>** list,
                 std::wstring_view openFailure) {
  // The shared list is emptied before any check, so a refused or failed call also empties a list
  // that an earlier call handed out.
  result.clear();
  if (list == nullptr) {
    server.SetLastErrorText(L"Invalid report list pointer");
    return FALSE;
  }
  if (!MayUseReports(server, db)) return FALSE;
  Set reports(db);
  reports.m_strSort = L"NAME";
  if (!server.OpenRecordset(reports, Recordset::OpenType::snapshot, openFailure)) return FALSE;
  try {
    // When a read throws, result keeps the rows read so far, but *list is not set.
    for (; !reports.IsEOF(); reports.MoveNext()) result.push_back(ReadReport(reports));
  } catch (const odbc::Error& error) {
    server.SetLastErrorText(error);
    return FALSE;
  }
  *list = &result;
  return TRUE;
}

// The save procedure of both kinds: the row named `key` takes every value of
// the record (and so may be renamed); without one, a row is added.
template <typename Set, typename Info>
BOOL SaveReport(CDatabaseIF& server, DbConnection* db, const std::wstring* key, const Info* info,
                std::wstring_view openFailure) {
  if (info == nullptr) {
    server.SetLastErrorText(L"Invalid report pointer passed.");
    return FALSE;
  }
  if (info->NAME.empty()) {
    server.SetLastErrorText(L"Report name can not be empty.");
    return FALSE;
  }
  // A null key filters on the empty name, so the save adds a row unless a row with an empty NAME
  // exists.
  const std::wstring name = key != nullptr ? *key : std::wstring();
  if (!MayUseReports(server, db)) return FALSE;
  try {
    // The transaction spans the open, the write and the update. Any return or exception before
    // commit leaves it uncommitted.
    odbc::Transaction transaction(db->GetConnection());
    Set reports(db);
    reports.SetFilter(L"NAME = ?", {name});
    if (!server.OpenRecordset(reports, Recordset::OpenType::dynaset, openFailure)) return FALSE;
    // Both abilities are demanded even for an edit, because which one is needed is known only
    // after the open.
    if (!reports.CanUpdate() || !reports.CanAppend()) {
      server.SetLastErrorText(L"Recordset is not updateble.");
      return FALSE;
    }
    // Example: key "Weekly" and NAME "Monthly" rename the row Weekly to Monthly. If no Weekly row
    // exists, a new Monthly row is added instead.
    if (reports.IsEOF()) {
      reports.AddNew();
    } else {
      reports.Edit();
    }
    WriteReport(reports, *info);
    reports.Update();
    transaction.commit();
  } catch (const odbc::Error& error) {
    server.SetLastErrorText(error);
    return FALSE;
  }
  return TRUE;
}

}  // namespace

BOOL CDatabaseIF::GetClientReportList(DbConnection* db, std::list<CLIENTREPORTINFO>** list) {
  return ListReports<CClientReportRecordset>(*this, db, g_ClientReportList, list,
                                             L"Error opening the client report recordset");
}

BOOL CDatabaseIF::GetLogReportList(DbConnection* db, std::list<LOGREPORTINFO>** list) {
  return ListReports<CLogReportRecordset>(*this, db, g_LogReportList, list, L"Error opening the log report recordset");
}

BOOL CDatabaseIF::SetClientReport(DbConnection* db, const std::wstring* reportName, const CLIENTREPORTINFO* info) {
  return SaveReport<CClientReportRecordset>(*this, db, reportName, info, L"Failed to open client report recordset.");
}

BOOL CDatabaseIF::SetLogReport(DbConnection* db, const std::wstring* reportName, const LOGREPORTINFO* info) {
  return SaveReport<CLogReportRecordset>(*this, db, reportName, info, L"Failed to open log report recordset.");
}

BOOL CDatabaseIF::DeleteReport(DbConnection* db, int reportType, const std::wstring* name) {
  if (name == nullptr || name->empty()) {
    SetLastErrorText(L"Given report name can not be empty");
    return FALSE;
  }
  if (GetCurrentUser().empty()) {
    SetLastErrorText(L"User name not known!");
    return FALSE;
  }
  // Deleting checks the REPORT right through HasAdminOrRight, whereas listing and saving ask
  // CanReport.
  if (!HasAdminOrRight(*this, db, &PERMISSINFO::REPORT, L"does not has the right to delete report information.")) {
    return FALSE;
  }
  std::wstring sql;
  if (reportType == kClientReport) {
    sql = L"delete from clientsreport where NAME = ?";
  } else if (reportType == kLogReport) {
    sql = L"delete from logreport where NAME = ?";
  } else {
    SetLastErrorText(tolmira::text::format(L"Unknown report type %d", reportType));
    return FALSE;
  }
  try {
    // No count of deleted rows is checked here, so a name that matches nothing does not change the
    // result.
    db->ExecuteSQL(sql, {*name});
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  return TRUE;
}
