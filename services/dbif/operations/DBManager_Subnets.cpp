// The subnets: their number, one by index, and the whole list.
#include <iterator>
#include <memory>
#include <new>
#include <string>

#include "platform/text/bounded_copy.h"
#include "services/dbif/operations/DBManager.h"
#include "services/dbif/database/NTTableRecordsets.h"
#include "services/dbif/operations/OperationSupport.h"
#include "services/dbif/Vosk.h"

namespace {

using tolmira::text::copy_bounded;
using tolmira::text::field_view;

constexpr const wchar_t* kOpenFailed = L"Failed to open subnet recordset";
constexpr const wchar_t* kNoSubnet = L"No record is found in subnet table.";

}  // namespace

// Returns -1 when the handle gives no database or the count query fails, 0 when the query yields
// no row or its field cannot be read, and otherwise the count read from the TOTALNUMBER text.
int DB_NumofSubnet(long handle) {
  CDBManager& manager = DBManager();
  const std::shared_ptr<CNTDatabase> database = manager.GetDatabase(handle);
  if (!database) return -1;
  CNTRecordset count(database.get());
  if (!count.Open(CNTRecordset::staticCursor, L"Select count(*) as TOTALNUMBER from SUBNET")) {
    manager.SetLastError(kOpenFailed);
    return -1;
  }
  if (count.IsEOF()) {
    manager.SetLastError(kNoSubnet);
    return 0;
  }
  std::wstring text;
  if (!count.GetFieldValue(L"TOTALNUMBER", text)) {
    manager.SetLastError(count.GetErrorText());
    return 0;
  }
  return NumberFromText(text);
}

// The subnets are taken in SUBNET order, as in the list, so that an index
// names the same subnet from one call to the next.
int DB_GetSubnet(long handle, int index, wchar_t* subnet) {
  CDBManager& manager = DBManager();
  if (subnet == nullptr) {
    manager.SetLastError(L"Invalid pointer passed.");
    return 0;
  }
  const std::shared_ptr<CNTDatabase> database = manager.GetDatabase(handle);
  if (!database) return 0;
  // The bound comes from a fresh count: with 3 subnets, indexes 0 to 2 pass; a failed count of -1
  // makes the upper bound -2, so every index is refused.
  if (index < 0 || index > DB_NumofSubnet(handle) - 1) {
    manager.SetLastError(L"Invalid index number.");
    return 0;
  }
  CNTSubnetRecordset subnets(database.get());
  subnets.m_strSort = L"SUBNET";
  if (!subnets.Open(CNTRecordset::staticCursor)) {
    manager.SetLastError(kOpenFailed);
    return 0;
  }
  if (subnets.IsEOF()) {
    manager.SetLastError(kNoSubnet);
    return 0;
  }
  // Rows can go between the count and this open, so landing past the end is still reported as an
  // invalid index rather than a read error.
  if (!subnets.Move(index) || subnets.IsEOF()) {
    manager.SetLastError(subnets.IsEOF() ? L"Invalid index number." : subnets.GetErrorText());
    return 0;
  }
  // The copy is bounded by the record's SUBNET field size, so the caller's buffer must hold at
  // least that many characters.
  copy_bounded(subnet, std::size(subnets.m_rec.SUBNET), field_view(subnets.m_rec.SUBNET));
  return 1;
}

int DB_GetSubnetList(long handle, tag_SUBNETLIST** list) {
  CDBManager& manager = DBManager();
  if (list == nullptr) {
    manager.SetLastError(L"Invalid pointer passed.");
    return 0;
  }
  const std::shared_ptr<CNTDatabase> database = manager.GetDatabase(handle);
  if (!database) return 0;
  CNTSubnetRecordset subnets(database.get());
  subnets.m_strSort = L"SUBNET";
  if (!subnets.Open(CNTRecordset::staticCursor)) {
    manager.SetLastError(kOpenFailed);
    return 0;
  }
  *list = nullptr;
  // tail holds the link to fill next, first *list and then each new node's pNext, so the list
  // keeps SUBNET order; on a failed allocation the nodes already linked stay reachable from *list.
  tag_SUBNETLIST** tail = list;
  for (; !subnets.IsEOF(); subnets.MoveNext()) {
    auto* node = new (std::nothrow) tag_SUBNETLIST;
    if (node == nullptr) {
      manager.SetLastError(L"Failed to allocate subnet list pointer.");
      return 0;
    }
    tolmira::tables::copy_fields<kSubnetFields, kSubnetListFields>(subnets.m_rec, *node);
    *tail = node;
    tail = &node->pNext;
  }
  // An empty table still returns 1, with *list left null.
  return 1;
}
