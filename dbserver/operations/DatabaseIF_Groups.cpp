// Group types: renaming a group type, and the values the clients hold in a
// group.
#include <optional>
#include <string>

#include "dbserver/operations/AuditRow.h"
#include "dbserver/operations/DatabaseIF.h"
#include "dbserver/operations/GroupColumns.h"
#include "dbserver/recordset/PlainRecordset.h"
#include "dbserver/operations/ResultLists.h"
#include "dbserver/operations/StringTable.h"
#include "platform/odbc/error.h"

namespace odbc = tolmira::odbc;

namespace {

// "Renamed group type "%s" to "%s""
constexpr unsigned kRenamedGroupType = 9;

}  // namespace

BOOL CDatabaseIF::ModifyGroupType(DbConnection* db, const std::wstring* groupName, const GROUPTYPEINFO* info) {
  if (info == nullptr) {
    SetLastErrorText(L"Invalid pointer passed.");
    return FALSE;
  }
  if (groupName == nullptr || groupName->empty()) {
    SetLastErrorText(L"Group ID can not be empty");
    return FALSE;
  }
  // The label before the change, for the audit row (empty when the group
  // type does not exist).
  std::wstring oldLabel;
  try {
    {
      CGroupTypeRecordset groupTypes(db);
      groupTypes.SetFilter(L"groupnm = ?", {*groupName});
      groupTypes.Open(Recordset::OpenType::snapshot);
      if (!groupTypes.IsEOF()) oldLabel = groupTypes.m_GROUPDSC;
    }
    // An empty label stays an empty text; an empty description is NULL.
    const odbc::Value description = info->USERDESC.empty() ? odbc::Value() : odbc::Value(info->USERDESC);
    db->ExecuteSQL(L"update grouptype set groupdsc = ?, userdesc = ? where groupnm = ?",
                   {info->GROUPDSC, description, *groupName});
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  WriteAuditRow(*this, db, kLogClntMgrGrps, {FormatServerString(kRenamedGroupType, oldLabel, info->GROUPDSC)});
  return TRUE;
}

BOOL CDatabaseIF::GetGroupValueList(DbConnection* db, const std::wstring* groupDesc, std::list<std::wstring>** list) {
  if (groupDesc == nullptr || list == nullptr) {
    SetLastErrorText(L"Invalid pointer passed.");
    return FALSE;
  }
  try {
    CGroupTypeRecordset groupTypes(db);
    groupTypes.SetFilter(L"GroupDsc = ?", {*groupDesc});
    groupTypes.Open(Recordset::OpenType::snapshot);
    // No group type has the label: nothing to show, and the caller's
    // pointer stays as it was.
    if (groupTypes.IsEOF()) return TRUE;

    const std::optional<std::wstring> column = ClientGroupColumn(groupTypes.m_GROUPNM);
    if (!column) {
      SetLastErrorText(NotAClientGroupColumn(groupTypes.m_GROUPNM));
      return FALSE;
    }
    CPlainRecordset values(db);
    values.Open(Recordset::OpenType::snapshot,
                L"Select distinct " + *column + L" from Clients Where " + *column + L" is not null Order by " + *column,
                Recordset::readOnly);
    g_GroupValueList.clear();
    for (; !values.IsEOF(); values.MoveNext()) g_GroupValueList.push_back(values.GetFieldValue(0));
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  *list = &g_GroupValueList;
  return TRUE;
}
