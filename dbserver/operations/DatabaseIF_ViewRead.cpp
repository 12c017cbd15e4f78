// Reading one client view: a view by name, and the current user's view.
#include "dbserver/operations/DatabaseIF.h"
#include "dbserver/operations/ResultLists.h"
#include "platform/odbc/error.h"
#include "platform/text/format.h"
#include "platform/text/text.h"

namespace odbc = tolmira::odbc;

namespace {

// The number of leading labels that are set.
int CountLevels(const CDatabaseIF::GroupTriple& labels) {
  int levels = 0;
  while (levels < static_cast<int>(labels.size()) && !labels[levels].empty()) ++levels;
  return levels;
}

// Opens `views` on the one view; FALSE with the last-error text when it
// cannot be opened or has no such row.
BOOL OpenView(CDatabaseIF& frame, CClntViewRecordset& views, const std::wstring& viewName) {
  views.SetFilter(L"viewname = ?", {viewName});
  if (!frame.OpenRecordset(views, Recordset::OpenType::snapshot, L"Failed to open clntview table")) return FALSE;
  if (views.IsEOF()) {
    frame.SetLastErrorText(viewName + L" does not exist in clntview table ");
    return FALSE;
  }
  return TRUE;
}

// Fills g_CurrentView from the view's row. The labels are the GROUPTYPE
// descriptions of the group names when they are to be resolved and a level
// is set, else the names. FALSE (with the lookup's text) when the lookup
// failed; the record is completed all the same.
BOOL FillCurrentView(CDatabaseIF& frame, DbConnection* db, const CClntViewRecordset& view, BOOL resolveGroups) {
  const CDatabaseIF::GroupTriple names{view.m_GROUP1, view.m_GROUP2, view.m_GROUP3};
  CDatabaseIF::GroupTriple labels = names;
  BOOL result = TRUE;
  const bool anyLevel = !names[0].empty() || !names[1].empty() || !names[2].empty();
  if (resolveGroups && anyLevel) {
    labels = {};
    result = frame.LookupGroupDescs(db, names, labels);
  }
  g_CurrentView.VIEWNAME = view.m_VIEWNAME;
  g_CurrentView.GROUP = names;
  g_CurrentView.GROUPDSC = labels;
  g_CurrentView.PUBLIC = view.m_USERID.empty() ? TRUE : FALSE;
  g_CurrentView.LEVELS = CountLevels(labels);
  g_CurrentView.USERID = view.m_USERID;
  return result;
}

}  // namespace

BOOL CDatabaseIF::GetViewInfo(DbConnection* db, const std::wstring* viewName, tag_VIEWINFO** view, BOOL resolveGroups) {
  if (GetCurrentUser().empty()) {
    SetLastErrorText(L"Current logged on user info not available");
    return FALSE;
  }
  if (viewName == nullptr || viewName->empty()) {
    SetLastErrorText(L"View name can not be empty");
    return FALSE;
  }
  if (view == nullptr) {
    SetLastErrorText(L"UnInitialised ViewInfo pointer");
    return FALSE;
  }
  CClntViewRecordset views(db);
  if (!OpenView(*this, views, *viewName)) return FALSE;
  const BOOL result = FillCurrentView(*this, db, views, resolveGroups);
  *view = &g_CurrentView;
  return result;
}

BOOL CDatabaseIF::GetCurrentViewInfo(DbConnection* db, tag_VIEWINFO** view, BOOL resolveGroups) {
  const std::wstring user = GetCurrentUser();
  if (user.empty()) {
    SetLastErrorText(L"Current logged on user info not available");
    return FALSE;
  }
  if (view == nullptr) {
    SetLastErrorText(L"UnInitialised ViewInfo pointer");
    return FALSE;
  }

  CPermissRecordset& permiss = RenewKeptRecordset(m_pPermissSet, db);
  const CloseOnExit closePermiss(permiss);
  permiss.SetFilter(L"userid = ?", {user});
  if (!OpenRecordset(permiss, Recordset::OpenType::dynaset, L"Failed to open permiss recordset")) return FALSE;
  if (permiss.IsEOF()) {
    SetLastErrorText(L"Invalid user ID");
    return FALSE;
  }
  const std::wstring viewName = permiss.m_VIEWNAME;
  if (viewName.empty()) {
    SetLastErrorText(tolmira::text::format(
        L"%s does not have an assigned view.  Please select a view in the Client Manager.", user));
    return FALSE;
  }

  CClntViewRecordset& views = RenewKeptRecordset(m_pClntViewSet, db);
  const CloseOnExit closeViews(views);
  if (!OpenView(*this, views, viewName)) return FALSE;

  if (!views.m_USERID.empty() && !tolmira::text::iequals(views.m_USERID, user)) {
    // Another user's private view: the assignment is withdrawn.
    if (!permiss.CanUpdate()) {
      SetLastErrorText(L"Permiss record set can not be updated.");
      return FALSE;
    }
    try {
      permiss.Edit();
      permiss.SetFieldNull(&permiss.m_VIEWNAME);
      permiss.Update();
    } catch (const odbc::Error& error) {
      SetLastErrorText(error);
      return FALSE;
    }
    SetLastErrorText(L"The current view has not been set of the user " + user);
    return FALSE;
  }

  const BOOL result = FillCurrentView(*this, db, views, resolveGroups);
  *view = &g_CurrentView;
  return result;
}
