// A client's row, its package history and its boot.
#include <memory>
#include <new>

#include "platform/text/bounded_copy.h"
#include "platform/text/format.h"
#include "services/dbif/operations/DBManager.h"
#include "services/dbif/database/NTTableRecordsets.h"
#include "services/dbif/Vosk.h"

namespace {

using tolmira::text::field_view;

constexpr const wchar_t* kEmptyMac = L"Empty MAC Address buffer passed.";

std::wstring_view TextOf(const wchar_t* text) { return text != nullptr ? std::wstring_view(text) : std::wstring_view(); }

}  // namespace

// Copies into info the client row whose CLMACADD equals the MAC, returning 1, or 0 with the last
// error set for a null info, a failed open or no match. If several rows match, the first one the
// recordset yields is copied. A null mac is not refused; TextOf binds it as an empty view.
int DB_GetClientInfo(long handle, const wchar_t* mac, tag_CLIENTINFO* info) {
  CDBManager& manager = DBManager();
  if (info == nullptr) {
    manager.SetLastError(L"Invalid pointer passed.");
    return 0;
  }
  const std::shared_ptr<CNTDatabase> database = manager.GetDatabase(handle);
  // GetDatabase yields null for a handle it does not hold, and this function then returns 0
  // without setting an error of its own.
  if (!database) return 0;
  CNTClientRecordset clients(database.get());
  // The MAC is bound as a parameter rather than spliced into the filter text.
  clients.m_strFilter = CNTStatement(L"CLMACADD = ?", {SqlValue(TextOf(mac))});
  if (!clients.Open(CNTRecordset::staticCursor)) {
    manager.SetLastError(L"Error opening the client recordset");
    return 0;
  }
  // EOF right after Open means no row matched the filter.
  if (clients.IsEOF()) {
    manager.SetLastError(tolmira::text::format(L"%s is not found in client table", TextOf(mac)));
    return 0;
  }
  *info = clients.m_rec;
  return 1;
}

// Deletes every package-history row of the client and returns ExecSQL's result.
int DB_ClearHistory(long handle, const wchar_t* mac) {
  CDBManager& manager = DBManager();
  // Unlike DB_GetClientInfo, a null or empty MAC is refused before the handle is looked up.
  if (TextOf(mac).empty()) {
    manager.SetLastError(kEmptyMac);
    return 0;
  }
  const std::shared_ptr<CNTDatabase> database = manager.GetDatabase(handle);
  if (!database) return 0;
  return manager.ExecSQL(*database, CNTStatement(L"DELETE FROM CLSWPKGS WHERE CLMACADD = ?", {SqlValue(mac)}));
}

// The client's LOGIN updates that still wait become SCHEDULED for two
// minutes from now.
void DB_ClientBoot(long handle, const wchar_t* mac) {
  CDBManager& manager = DBManager();
  if (TextOf(mac).empty()) {
    manager.SetLastError(kEmptyMac);
    return;
  }
  const std::shared_ptr<CNTDatabase> database = manager.GetDatabase(handle);
  if (!database) return;
  const tolmira::time::DateTime due = tolmira::time::DateTime::now() + tolmira::time::Span(0, 0, 2, 0);
  // Only rows that are both LOGIN and PENDING change. ExecSQL's result is dropped, and the
  // function returns nothing either way.
  manager.ExecSQL(*database, CNTStatement(L"UPDATE PENDING SET UPDTYPE = 'SCHEDULED', SCHDATETIME = ? "
                                          L"WHERE UPDTYPE = 'LOGIN' AND CLMACADD = ? AND STATUS = 'PENDING'",
                                          {SqlValue(due.to_sql()), SqlValue(mac)}));
}

// Removes the package's SWPKGS row only; CLSWPKGS history naming the package is not touched here.
int DB_DeleteSWPkg(long handle, const wchar_t* packageName) {
  CDBManager& manager = DBManager();
  const std::shared_ptr<CNTDatabase> database = manager.GetDatabase(handle);
  if (!database) return 0;
  return manager.ExecSQL(*database,
                         CNTStatement(L"Delete from SWPKGS where SWPKGNAM = ?", {SqlValue(TextOf(packageName))}));
}

// Inserts one history row from the entry's fields; pNext is not followed, so only the first node
// of a list is added.
int DB_AddClientSWPkgs(long handle, tag_CLIENTSWPKGS* entry) {
  CDBManager& manager = DBManager();
  if (entry == nullptr) {
    manager.SetLastError(L"CLIENTSWPKG struct pointer is uninitialized");
    return 0;
  }
  const std::shared_ptr<CNTDatabase> database = manager.GetDatabase(handle);
  if (!database) return 0;
  return manager.ExecSQL(*database,
                         CNTStatement(L"Insert into CLSWPKGS (CLMACADD, SWPKGNAM, TRANSID, SENDTIME) values (?,?,?,?)",
                                      {SqlValue(field_view(entry->CLMACADD)), SqlValue(field_view(entry->SWPKGNAM)),
                                       entry->TRANSID, DateValue(entry->SENDTIME)}));
}

// Builds a singly linked list of nodes allocated with new, in SWPKGNAM order, and hands it to the
// caller through list. With no rows, *list stays null and the result is 1.
int DB_GetClientSWPkgs(long handle, const wchar_t* mac, tag_CLIENTSWPKGS** list) {
  CDBManager& manager = DBManager();
  if (list == nullptr) {
    manager.SetLastError(L"CLIENTSWPKGS struct pointer is uninitialized");
    return 0;
  }
  const std::shared_ptr<CNTDatabase> database = manager.GetDatabase(handle);
  if (!database) return 0;
  CNTClSwPkgsRecordset history(database.get());
  history.m_strFilter = CNTStatement(L"CLMACADD = ?", {SqlValue(TextOf(mac))});
  history.m_strSort = L"SWPKGNAM";
  if (!history.Open(CNTRecordset::staticCursor)) {
    manager.SetLastError(L"Failed to open CLIENTSWPKGS recordset");
    return 0;
  }
  *list = nullptr;
  // tail always points at the link to fill next, so each node is appended without walking the
  // list. With rows A and B, *list ends at A's node and A's pNext at B's node.
  tag_CLIENTSWPKGS** tail = list;
  for (; !history.IsEOF(); history.MoveNext()) {
    auto* node = new (std::nothrow) tag_CLIENTSWPKGS;
    // Nodes linked before the failure stay reachable from *list.
    if (node == nullptr) {
      manager.SetLastError(L"Failed to allocate CLIENTSWPKGS pointer.");
      return 0;
    }
    *node = history.m_rec;
    *tail = node;
    tail = &node->pNext;
  }
  return 1;
}
