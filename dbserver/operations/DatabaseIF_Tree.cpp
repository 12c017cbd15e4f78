// The client tree: the nodes below a position of the current user's view, and
// the clients at a position. The view's levels name CLIENTS group columns; a
// NULL group value is shown as the node "Unassigned", and a position value
// "Unassigned" (in any letter case) selects the clients whose column is NULL.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dbserver/operations/ClientRows.h"
#include "dbserver/operations/DatabaseIF.h"
#include "dbserver/operations/GroupColumns.h"
#include "dbserver/operations/ResultLists.h"
#include "platform/odbc/error.h"
#include "platform/text/text.h"

namespace odbc = tolmira::odbc;

namespace {

constexpr std::wstring_view kUnassigned = L"Unassigned";

// The number of levels chosen: the leading levels of the path that hold a
// value (a level is chosen only with every level above it).
std::size_t ChosenLevels(const GROUPPATH& path) {
  std::size_t levels = 0;
  while (levels < path.GROUP.size() && path.GROUP[levels] != nullptr) ++levels;
  return levels;
}

// The WHERE condition of a tree position: one condition per chosen level of
// the view's columns, joined by " and ".
class TreeCondition {
 public:
  // Adds "column = ?" for a value, "column Is NULL" for "Unassigned".
  void AddLevel(const std::wstring& column, const std::wstring& value) {
    if (tolmira::text::iequals(value, kUnassigned)) {
      Add(column + L" Is NULL");
    } else {
      Add(column + L" = ?");
      condition_.parameters.push_back(value);
    }
  }
  void Add(const std::wstring& text) {
    if (!condition_.text.empty()) condition_.text += L" and ";
    condition_.text += text;
  }
  const SqlCondition& Get() const { return condition_; }

 private:
  SqlCondition condition_;
};

// The view's column names of its first `count` levels, each checked to be a
// client group column; nullopt (with the last-error text) when one is not.
std::optional<std::vector<std::wstring>> ViewColumns(CDatabaseIF& server, const tag_VIEWINFO& view,
                                                     std::size_t count) {
  std::vector<std::wstring> columns;
  for (std::size_t level = 0; level < count; ++level) {
    const std::optional<std::wstring> column = ClientGroupColumn(view.GROUP[level]);
    if (!column) {
      server.SetLastErrorText(NotAClientGroupColumn(view.GROUP[level]));
      return std::nullopt;
    }
    columns.push_back(*column);
  }
  return columns;
}

// The condition of the chosen levels of `path`.
TreeCondition PathCondition(const std::vector<std::wstring>& columns, const GROUPPATH& path, std::size_t chosen) {
  TreeCondition condition;
  for (std::size_t level = 0; level < chosen; ++level) condition.AddLevel(columns[level], *path.GROUP[level]);
  return condition;
}

// Deletes the client recordset the object keeps when the call ends, so that
// none is kept between calls.
class ReleaseOnExit {
 public:
  explicit ReleaseOnExit(std::unique_ptr<CClientRecordset>& kept) : kept_(kept) {}
  ~ReleaseOnExit() { kept_.reset(); }
  ReleaseOnExit(const ReleaseOnExit&) = delete;
  ReleaseOnExit& operator=(const ReleaseOnExit&) = delete;

 private:
  std::unique_ptr<CClientRecordset>& kept_;
};

}  // namespace

void CopyClientRow(const CClientRecordset& row, CLIENTINFO& info) {
  namespace clients = tolmira::tables::clients;
  tolmira::tables::copy_fields<kClientRecordsetFields, kClientInfoFields>(
      row, info, tolmira::tables::all_but(clients::OSLICKEY, clients::OSLICORG, clients::OSLICNAM));
  info.GROUP = {row.m_GROUP1, row.m_GROUP2, row.m_GROUP3, row.m_GROUP4, row.m_GROUP5, row.m_GROUP6};
}

BOOL CDatabaseIF::GetGroupNodeList(DbConnection* db, const GROUPPATH* path, std::list<GROUPNODEINFO>** list) {
  g_GroupNodeList.clear();
  if (path == nullptr) {
    SetLastErrorText(L"Invalid GROUPPATH pointer");
    return FALSE;
  }
  const std::size_t chosen = ChosenLevels(*path);
  if (chosen == path->GROUP.size()) {
    SetLastErrorText(L"Reach out the max level, no next level to be filled");
    return FALSE;
  }
  if (list == nullptr) {
    SetLastErrorText(L"Invalid ppList pointer");
    return FALSE;
  }
  if (GetCurrentUser().empty()) {
    SetLastErrorText(L"User name not known!");
    return FALSE;
  }
  tag_VIEWINFO* view = nullptr;
  if (!GetCurrentViewInfo(db, &view, FALSE)) {
    SetLastErrorText(L"ERROR: Current view not set!");
    return FALSE;
  }
  // The columns of the chosen levels and of the next one.
  const std::optional<std::vector<std::wstring>> columns = ViewColumns(*this, *view, chosen + 1);
  if (!columns) return FALSE;
  const std::wstring& next = columns->back();
  TreeCondition values = PathCondition(*columns, *path, chosen);
  TreeCondition unassigned = values;
  values.Add(next + L" Is Not NULL");
  unassigned.Add(next + L" Is NULL");

  const ReleaseOnExit release(m_pClientSet);
  CClientRecordset& nodes = RenewKeptRecordset(m_pClientSet, db);
  CClientRecordset count(db);
  try {
    nodes.SetFilter(values.Get());
    nodes.m_strSort = next;
    nodes.m_nFields = 1;
    nodes.m_strSingleColumn = next;
    if (!OpenRecordset(nodes, Recordset::OpenType::snapshot, L"Error opening the client recordset",
                       L"select distinct " + next + L" from clients")) {
      return FALSE;
    }
    for (; !nodes.IsEOF(); nodes.MoveNext()) g_GroupNodeList.push_back({nodes.m_strSingleValue, L""});
    *list = &g_GroupNodeList;

    count.m_nFields = 1;
    count.m_strSingleColumn = L"TotalNumbers";
    count.SetFilter(unassigned.Get());
    if (!OpenRecordset(count, Recordset::OpenType::snapshot, L"Error to count the client record numbers",
                       L"select count(*) as TotalNumbers from clients")) {
      return FALSE;
    }
    if (count.m_lSingleValue > 0) g_GroupNodeList.push_back({std::wstring(kUnassigned), L""});
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  return TRUE;
}

BOOL CDatabaseIF::GetClientList(DbConnection* db, const std::wstring* viewName, const GROUPPATH* path,
                                std::list<CLIENTINFO>** list) {
  g_ClientList.clear();
  if (list == nullptr) {
    SetLastErrorText(L"Invalid ppList pointer");
    return FALSE;
  }
  if (GetCurrentUser().empty()) {
    SetLastErrorText(L"User name not known!");
    return FALSE;
  }
  if (path == nullptr) {
    SetLastErrorText(L"Invalid GROUPPATH pointer");
    return FALSE;
  }
  tag_VIEWINFO* view = nullptr;
  if (viewName != nullptr) {
    if (!GetViewInfo(db, viewName, &view, FALSE)) {
      SetLastErrorText(L"Failed to get view info");
      return FALSE;
    }
  } else if (!GetCurrentViewInfo(db, &view, FALSE)) {
    SetLastErrorText(L"ERROR: failed to get current view!");
    return FALSE;
  }
  const std::size_t chosen = ChosenLevels(*path);
  const std::optional<std::vector<std::wstring>> columns = ViewColumns(*this, *view, chosen);
  if (!columns) return FALSE;

  const ReleaseOnExit release(m_pClientSet);
  CClientRecordset& clients = RenewKeptRecordset(m_pClientSet, db);
  try {
    clients.SetFilter(PathCondition(*columns, *path, chosen).Get());
    clients.m_strSort = L"CLNAME";
    if (!OpenRecordset(clients, Recordset::OpenType::snapshot, L"Error opening the client recordset")) return FALSE;
    for (; !clients.IsEOF(); clients.MoveNext()) {
      CLIENTINFO client;
      CopyClientRow(clients, client);
      g_ClientList.push_back(std::move(client));
    }
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  *list = &g_ClientList;
  return TRUE;
}
