// The frame of CDatabaseIF: the module-global results, the last-error text,
// the current user, the debug dumps and the group-type list.
#include "dbserver/operations/DatabaseIF.h"

#include "dbserver/operations/DebugTrace.h"
#include "dbserver/operations/ResultLists.h"
#include "platform/odbc/error.h"
#include "platform/text/text.h"

namespace odbc = tolmira::odbc;

// The module-global results. An operation refills one of these lists and hands its caller the
// list's address, so the address never changes, but the contents are replaced by the next call
// that refills it.
std::list<GROUPTYPEINFO> g_GroupTypeList;
std::list<tag_VIEWINFO> g_ViewList;
std::list<GROUPNODEINFO> g_GroupNodeList;
std::list<CLIENTINFO> g_ClientList;
std::list<SWCATINFO> g_SWCategoryList;
std::list<SWPKGINFO> g_SWPackageList;
std::list<PERMISSINFO> g_PermissionList;
std::list<LOGENTRYINFO> g_LogEntryList;
std::list<tag_UPDATEINFO> g_UpdateList;
std::list<LOGREPORTINFO> g_LogReportList;
std::list<SUBNETINFO> g_SubnetList;
std::list<CLIENTREPORTINFO> g_ClientReportList;
std::list<std::wstring> g_GroupValueList;
std::list<CLIENTIMAGEINFO> g_ClientImageList;
std::list<DEFIMAGEINFO> g_DefImageList;
std::list<DEFSWPKGINFO> g_DefSWPkgList;
std::list<SWREPINFO> g_SWRepList;

// Single-record results. EmptyResultLists does not clear these.
tag_VIEWINFO g_CurrentView;
PERMISSINFO g_UserPermission;
PARAMTRINFO g_Parameters;
SWPKGINFO g_SWPackageInfo;
SWREPINFO g_SWRepInfo;

namespace {

// The longest database message kept as the last-error text.
constexpr std::size_t kMaxDatabaseMessage = 255;

}  // namespace

// Clears all seventeen lists above. It runs from both the constructor and the destructor, so no
// result outlives the instance.
void EmptyResultLists() {
  g_GroupTypeList.clear();
  g_ViewList.clear();
  g_GroupNodeList.clear();
  g_ClientList.clear();
  g_SWCategoryList.clear();
  g_SWPackageList.clear();
  g_PermissionList.clear();
  g_LogEntryList.clear();
  g_UpdateList.clear();
  g_LogReportList.clear();
  g_SubnetList.clear();
  g_ClientReportList.clear();
  g_GroupValueList.clear();
  g_ClientImageList.clear();
  g_DefImageList.clear();
  g_DefSWPkgList.clear();
  g_SWRepList.clear();
}

CDatabaseIF::CDatabaseIF() { EmptyResultLists(); }

// The kept recordsets are released before the lists are emptied.
CDatabaseIF::~CDatabaseIF() {
  m_pPermissSet.reset();
  m_pClientSet.reset();
  m_pClntViewSet.reset();
  m_pGroupTypeSet.reset();
  EmptyResultLists();
}

void CDatabaseIF::SetLastErrorText(std::wstring_view text) { m_strLastError = text; }

void CDatabaseIF::SetLastErrorText(const std::exception& error) { SetLastErrorText(ErrorText(error)); }

// Uses the driver's message for an odbc::Error and the widened what() text for any other
// exception. Either is cut to kMaxDatabaseMessage, so a 300-character message keeps its first 255
// characters.
std::wstring CDatabaseIF::ErrorText(const std::exception& error) {
  const auto* database_error = dynamic_cast<const odbc::Error*>(&error);
  std::wstring message = database_error != nullptr ? database_error->message() : tolmira::text::widen(error.what());
  if (message.size() > kMaxDatabaseMessage) message.resize(kMaxDatabaseMessage);
  return message;
}

const std::wstring* CDatabaseIF::GetLastErrorText() const { return &m_strLastError; }

BOOL CDatabaseIF::OpenRecordset(Recordset& set, Recordset::OpenType type, std::wstring_view failure,
                                std::wstring_view sql) {
  // The caller's failure text is the default. Only a kCharacterNotInRepertoire error replaces it
  // with the driver's message; any other database error is traced only. Exceptions other than
  // odbc::Error are not caught here.
  std::wstring text(failure);
  try {
    set.Open(type, sql);
  } catch (const odbc::Error& error) {
    DebugTrace(std::wstring(failure) + L": " + error.message());
    // A caller's text that no database text can hold says so itself.
    if (error.sqlstate() == odbc::sqlstate::kCharacterNotInRepertoire) text = error.message();
  }
  // The result depends on whether the set is open, not on whether an error was caught.
  if (set.IsOpen()) return TRUE;
  SetLastErrorText(text);
  return FALSE;
}

std::wstring CDatabaseIF::GetCurrentUser() const { return m_strCurrentUser; }

void CDatabaseIF::TraceClientList(const std::list<CLIENTINFO>& list) const {
  std::wstring trace = L"CDatabaseIF::TraceClientList():\n";
  for (const CLIENTINFO& client : list) trace += L"\t" + client.CLNAME + L"\n";
  DebugTrace(trace);
}

void CDatabaseIF::TraceStringList(const std::list<std::wstring>& list) const {
  std::wstring trace = L"CDatabaseIF::TraceStringList():\n";
  for (const std::wstring& value : list) trace += L"\t" + value + L"\n";
  DebugTrace(trace);
}

BOOL CDatabaseIF::GetGroupTypeList(DbConnection* db, std::list<GROUPTYPEINFO>** list) {
  CGroupTypeRecordset groupTypes(db);
  // The list is cleared before the pointer check, so every failure leaves g_GroupTypeList empty.
  g_GroupTypeList.clear();
  if (list == nullptr) {
    SetLastErrorText(L"ppList pointer is not instantiated.");
    return FALSE;
  }
  groupTypes.m_strSort = L"GROUPDSC";
  // The fourth to sixth client groups are never offered.
  groupTypes.m_strFilter = L"groupnm <> 'group4' and groupnm <> 'group5' and groupnm <> 'group6'";
  // OpenRecordset has already stored the failure text on FALSE.
  if (!OpenRecordset(groupTypes, Recordset::OpenType::snapshot, L"Error opening the GroupType Table Recordset")) {
    return FALSE;
  }
  try {
    // If a move throws partway through, the rows read so far stay in g_GroupTypeList, but *list is
    // not set.
    for (; !groupTypes.IsEOF(); groupTypes.MoveNext()) {
      g_GroupTypeList.push_back(
          {groupTypes.m_GROUPNM, groupTypes.m_GROUPDSC, groupTypes.m_USERDESC, groupTypes.m_KAVRINGP});
    }
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  *list = &g_GroupTypeList;
  return TRUE;
}
