// Client views: the list a user may choose from, the user's choice, and
// creating, changing and deleting views. Views are stored by group name
// (GROUPTYPE.GROUPNM) and offered by label (GROUPTYPE.GROUPDSC).
#include <optional>
#include <string>
#include <vector>

#include "dbserver/operations/DatabaseIF.h"
#include "dbserver/operations/RefusalTexts.h"
#include "dbserver/operations/ResultLists.h"
#include "platform/odbc/error.h"

namespace odbc = tolmira::odbc;

namespace {

constexpr std::wstring_view kEmptyViewName = L"ERROR: view name can not be empty.";
constexpr std::wstring_view kGroupsNotFound = L"ERROR: failed to get inside group number for given groups.";

bool AnySet(const CDatabaseIF::GroupTriple& texts) {
  return !texts[0].empty() || !texts[1].empty() || !texts[2].empty();
}

// The number of leading labels that are set.
int CountLevels(const CDatabaseIF::GroupTriple& labels) {
  int levels = 0;
  while (levels < static_cast<int>(labels.size()) && !labels[levels].empty()) ++levels;
  return levels;
}

// Whether a view other than `current` (none for a new view) holds `name`.
// The engines word a key violation differently; the console knows the
// duplicate-key text this gives.
bool ViewNameTaken(DbConnection* db, const std::wstring& name, const std::optional<std::wstring>& current) {
  const std::optional<std::int64_t> found =
      current ? db->GetConnection().query_int64(
                    L"select 1 from clntview where viewname = ? and viewname <> ? LIMIT 1", {name, *current})
              : db->GetConnection().query_int64(L"select 1 from clntview where viewname = ? LIMIT 1", {name});
  return found.has_value();
}

// An empty text as SQL NULL.
odbc::Value TextOrNull(const std::wstring& text) { return text.empty() ? odbc::Value() : odbc::Value(text); }

// The stored owner of a view: none for a public view, the user who creates
// or changes it for a private one.
odbc::Value Owner(const tag_VIEWINFO& info, const std::wstring& user) {
  return info.PUBLIC ? odbc::Value() : odbc::Value(user);
}

// The right to create, change or delete a view: an administrator may do all;
// when no public view is involved, the right to manage private views is
// enough. FALSE with the text of the last check asked.
BOOL MayManageView(CDatabaseIF& server, DbConnection* db, bool publicInvolved) {
  if (server.IsAdministrator(db)) return TRUE;
  if (publicInvolved) return FALSE;
  return server.CanManagePrivateView(db);
}

// The group names of the view's labels (empty for a label without a group).
BOOL GroupNamesOf(CDatabaseIF& server, DbConnection* db, const tag_VIEWINFO& info, CDatabaseIF::GroupTriple& names) {
  names = {};
  if (!AnySet(info.GROUPDSC)) return TRUE;
  if (server.LookupGroupNames(db, info.GROUPDSC, names)) return TRUE;
  server.SetLastErrorText(kGroupsNotFound);
  return FALSE;
}

}  // namespace

BOOL CDatabaseIF::GetViewList(DbConnection* db, std::list<tag_VIEWINFO>** list) {
  g_ViewList.clear();
  const std::wstring user = GetCurrentUser();
  if (user.empty()) {
    SetLastErrorText(L"The user name field can not be empty.");
    return FALSE;
  }
  if (list == nullptr) {
    SetLastErrorText(L"Invalid ppList pointer");
    return FALSE;
  }
  // The public views and the user's own, in the order of their names.
  CClntViewRecordset views(db);
  views.SetFilter(L"userid = ? or userid Is Null", {user});
  if (!OpenRecordset(views, Recordset::OpenType::snapshot, L"Error opening the clntview recordset")) return FALSE;
  try {
    for (; !views.IsEOF(); views.MoveNext()) {
      tag_VIEWINFO view;
      view.VIEWNAME = views.m_VIEWNAME;
      view.GROUP = {views.m_GROUP1, views.m_GROUP2, views.m_GROUP3};
      if (AnySet(view.GROUP) && !LookupGroupDescs(db, view.GROUP, view.GROUPDSC)) {
        // The views read so far are handed out all the same.
        *list = &g_ViewList;
        return FALSE;
      }
      view.PUBLIC = views.m_USERID.empty() ? TRUE : FALSE;
      view.LEVELS = CountLevels(view.GROUPDSC);
      g_ViewList.push_back(std::move(view));
    }
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  *list = &g_ViewList;
  return TRUE;
}

BOOL CDatabaseIF::SetCurrentView(DbConnection* db, const std::wstring* viewName) {
  if (GetCurrentUser().empty()) {
    SetLastErrorText(L"Current logged on user info not available");
    return FALSE;
  }
  if (viewName == nullptr) {
    SetLastErrorText(L"NULL pointer is passed.");
    return FALSE;
  }
  if (viewName->empty()) {
    SetLastErrorText(L"View name can not be empty.");
    return FALSE;
  }
  return SetUserView(db, viewName);
}

BOOL CDatabaseIF::SetUserView(DbConnection* db, const std::wstring* viewName) {
  if (viewName == nullptr) {
    SetLastErrorText(L"NULL pointer is passed.");
    return FALSE;
  }
  // Only the current user's own row; the name is stored as given.
  try {
    db->ExecuteSQL(L"update permiss set viewname = ? where userid = ?", {*viewName, GetCurrentUser()});
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  return TRUE;
}

BOOL CDatabaseIF::SetView(DbConnection* db, const std::wstring* viewName, const tag_VIEWINFO* info) {
  if (GetCurrentUser().empty()) {
    SetLastErrorText(L"User name not known!");
    return FALSE;
  }
  if (info == nullptr) {
    SetLastErrorText(L"Invalid ViewInfo pointer!");
    return FALSE;
  }
  if (viewName == nullptr || info->VIEWNAME.empty()) {
    SetLastErrorText(L"View name can not be empty");
    return FALSE;
  }

  tag_VIEWINFO stored;
  bool exists = false;
  {
    CClntViewRecordset views(db);
    views.SetFilter(L"viewname = ?", {*viewName});
    if (!OpenRecordset(views, Recordset::OpenType::snapshot, L"Failed to open client view recordset.")) return FALSE;
    exists = !views.IsEOF();
    if (exists) {
      stored.VIEWNAME = *viewName;
      stored.GROUP = {views.m_GROUP1, views.m_GROUP2, views.m_GROUP3};
      stored.PUBLIC = views.m_USERID.empty() ? TRUE : FALSE;
    }
  }
  const bool publicInvolved = info->PUBLIC || (exists && stored.PUBLIC);
  if (!MayManageView(*this, db, publicInvolved)) return FALSE;
  return exists ? ModifyView(db, &stored, info) : CreateView(db, info);
}

BOOL CDatabaseIF::CreateView(DbConnection* db, const tag_VIEWINFO* info) {
  if (info == nullptr) {
    SetLastErrorText(L"Invalid ViewInfo pointer!");
    return FALSE;
  }
  if (info->VIEWNAME.empty()) {
    SetLastErrorText(kEmptyViewName);
    return FALSE;
  }
  GroupTriple names;
  if (!GroupNamesOf(*this, db, *info, names)) return FALSE;
  try {
    if (ViewNameTaken(db, info->VIEWNAME, std::nullopt)) {
      SetLastErrorText(DuplicateKeyRefusal(L"CLNTVIEW"));
      return FALSE;
    }
    odbc::Transaction transaction(db->GetConnection());
    db->ExecuteSQL(L"insert into clntview (ViewName, group1, group2, group3, userid) values (?, ?, ?, ?, ?)",
                   {info->VIEWNAME, TextOrNull(names[0]), TextOrNull(names[1]), TextOrNull(names[2]),
                    Owner(*info, GetCurrentUser())});
    transaction.commit();
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  return TRUE;
}

BOOL CDatabaseIF::ModifyView(DbConnection* db, const tag_VIEWINFO* oldView, const tag_VIEWINFO* info) {
  if (oldView == nullptr || info == nullptr) {
    SetLastErrorText(L"Invalid ViewInfo pointer!");
    return FALSE;
  }
  // The current user's view before anything changes. Not knowing it only
  // means the user does not keep a view that turns private, so its failure
  // leaves the last-error text as it was.
  const std::wstring lastError = m_strLastError;
  const std::wstring currentViewName = GetCurrentViewName(db);
  SetLastErrorText(lastError);

  if (info->VIEWNAME.empty() || oldView->VIEWNAME.empty()) {
    SetLastErrorText(kEmptyViewName);
    return FALSE;
  }
  GroupTriple names;
  if (!GroupNamesOf(*this, db, *info, names)) return FALSE;

  const std::wstring& oldName = oldView->VIEWNAME;
  const std::wstring& newName = info->VIEWNAME;
  const bool becomesPrivate = oldView->PUBLIC && !info->PUBLIC;
  try {
    if (ViewNameTaken(db, newName, oldName)) {
      SetLastErrorText(DuplicateKeyRefusal(L"CLNTVIEW"));
      return FALSE;
    }
    odbc::Transaction transaction(db->GetConnection());
    // The users who have the view, read before it changes.
    std::vector<std::wstring> users;
    {
      CPermissRecordset permiss(db);
      permiss.SetFilter(L"viewname = ?", {oldName});
      if (!OpenRecordset(permiss, Recordset::OpenType::snapshot, L"Failed to open permiss recordset")) return FALSE;
      for (; !permiss.IsEOF(); permiss.MoveNext()) users.push_back(permiss.m_USERID);
    }

    db->ExecuteSQL(L"update permiss set viewname = NULL where viewname = ?", {oldName});
    db->ExecuteSQL(
        L"update clntview set viewname = ?, group1 = ?, group2 = ?, group3 = ?, UserID = ? where viewname = ?",
        {newName, TextOrNull(names[0]), TextOrNull(names[1]), TextOrNull(names[2]), Owner(*info, GetCurrentUser()),
         oldName});

    if (!becomesPrivate) {
      // Everyone keeps the view under its new name.
      for (const std::wstring& user : users) {
        db->ExecuteSQL(L"update permiss set viewname = ? where userid = ?", {newName, user});
      }
    } else if (currentViewName == newName) {
      // A view turned private stays only with its owner, and only when it
      // kept its name.
      db->ExecuteSQL(L"update permiss set viewname = ? where userid = ?", {newName, GetCurrentUser()});
    }
    transaction.commit();
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  return TRUE;
}

BOOL CDatabaseIF::DeleteView(DbConnection* db, const std::wstring* viewName) {
  if (viewName == nullptr) {
    SetLastErrorText(L"pointer is null!");
    return FALSE;
  }
  if (viewName->empty()) {
    SetLastErrorText(L"View name can not be empty!");
    return FALSE;
  }
  if (GetCurrentUser().empty()) {
    SetLastErrorText(L"User name not known!");
    return FALSE;
  }
  tag_VIEWINFO* found = nullptr;
  if (!GetViewInfo(db, viewName, &found, FALSE)) {
    SetLastErrorText(L"Failed to get view info");
    return FALSE;
  }
  const tag_VIEWINFO view = *found;
  if (!MayManageView(*this, db, view.PUBLIC)) return FALSE;
  return RemoveView(db, &view);
}

BOOL CDatabaseIF::RemoveView(DbConnection* db, const tag_VIEWINFO* view) {
  if (view == nullptr) {
    SetLastErrorText(L"Invalid ViewInfo pointer!");
    return FALSE;
  }
  try {
    odbc::Transaction transaction(db->GetConnection());
    db->ExecuteSQL(L"update permiss set viewname = NULL where viewname = ?", {view->VIEWNAME});
    db->ExecuteSQL(L"delete from clntview where viewname = ?", {view->VIEWNAME});
    transaction.commit();
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  return TRUE;
}
