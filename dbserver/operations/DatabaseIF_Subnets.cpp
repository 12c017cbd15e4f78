// Subnets (SUBNET): the list with each subnet's repository, and adding,
// changing and deleting a subnet, each change with its audit row.
#include <optional>
#include <string>

#include "dbserver/operations/AuditRow.h"
#include "dbserver/operations/DatabaseIF.h"
#include "dbserver/recordset/FieldValues.h"
#include "dbserver/operations/PermissionRecord.h"
#include "dbserver/operations/RefusalTexts.h"
#include "dbserver/operations/ResultLists.h"
#include "dbserver/operations/StringTable.h"
#include "dbserver/recordset/TableRecordsets.h"
#include "platform/odbc/connection.h"
#include "platform/odbc/error.h"

namespace odbc = tolmira::odbc;

namespace {

// Message numbers for FormatServerString, which words each audit row from one of them and the
// subnet name: 5 for a deletion, 17 for a creation, 18 for a change.
constexpr unsigned kDeletedSubnet = 5;
constexpr unsigned kCreatedSubnet = 17;
constexpr unsigned kModifiedSubnet = 18;

// Another row than `current` (none: a new row) already bears the name, as
// the database compares names.
bool SubnetNameTaken(DbConnection* db, const std::wstring& name, const std::optional<std::wstring>& current) {
  // When a current row is given, the query also requires a name other than that row's own, so
  // saving a subnet under its unchanged name does not count as a clash; any value returned means
  // the name is taken.
  const std::optional<std::int64_t> found =
      current ? db->GetConnection().query_int64(L"select 1 from SUBNET where SUBNET = ? and SUBNET <> ? LIMIT 1",
                                                {name, *current})
              : db->GetConnection().query_int64(L"select 1 from SUBNET where SUBNET = ? LIMIT 1", {name});
  return found.has_value();
}

}  // namespace

// Rebuilds the shared g_SubnetList in SUBNET order, each entry carrying a copy of its repository
// record from GetSWRepById. The list is cleared before any check, so every failure leaves it
// emptied or partial, and the caller receives a pointer to that shared list, which the next call
// clears again.
BOOL CDatabaseIF::GetSubnetList(DbConnection* db, std::list<SUBNETINFO>** list) {
  g_SubnetList.clear();
  if (list == nullptr) {
    SetLastErrorText(L"Invalid subnet list pointer");
    return FALSE;
  }
  if (GetCurrentUser().empty()) {
    SetLastErrorText(L"User name not known!");
    return FALSE;
  }
  CSubnetRecordset subnets(db);
  subnets.m_strSort = L"SUBNET";
  if (!OpenRecordset(subnets, Recordset::OpenType::snapshot, L"Error opening the subnet recordset")) return FALSE;
  try {
    for (; !subnets.IsEOF(); subnets.MoveNext()) {
      SUBNETINFO subnet;
      tolmira::tables::copy_fields<kSubnetRecordsetFields, kSubnetInfoFields>(subnets, subnet);
      SWREPINFO* repository = nullptr;
      // A failed repository lookup ends the walk with FALSE, but *list is still set so the caller
      // sees the entries read before it.
      if (!GetSWRepById(db, subnets.m_SWREPID, &repository)) {
        // The subnets before this one are handed out all the same.
        *list = &g_SubnetList;
        return FALSE;
      }
      subnet.SWREP = *repository;
      g_SubnetList.push_back(std::move(subnet));
    }
  } catch (const odbc::Error& error) {
    // An ODBC error during the walk returns FALSE without setting *list, even though some entries
    // may already be in the list.
    SetLastErrorText(error);
    return FALSE;
  }
  *list = &g_SubnetList;
  return TRUE;
}

// The row is looked up by `subnet` (an empty key when null): if none matches, a subnet named
// info->SUBNET is added, otherwise the found row is edited and may be renamed to info->SUBNET.
BOOL CDatabaseIF::SetSubnet(DbConnection* db, const std::wstring* subnet, const SUBNETINFO* info) {
  if (info == nullptr) {
    SetLastErrorText(L"Invalid subnet pointer passed.");
    return FALSE;
  }
  if (info->SUBNET.empty()) {
    SetLastErrorText(L"Subnet name can not be empty.");
    return FALSE;
  }
  const std::wstring key = subnet != nullptr ? *subnet : std::wstring();
  if (GetCurrentUser().empty()) {
    SetLastErrorText(L"User name not known!");
    return FALSE;
  }
  if (!HasAdminOrRight(*this, db, &PERMISSINFO::SUBNET, L"does not has the right to set subnet information.")) {
    return FALSE;
  }

  bool added = false;
  try {
    // The name check and the write share one transaction; every early return inside it leaves
    // before commit().
    odbc::Transaction transaction(db->GetConnection());
    CSubnetRecordset subnets(db);
    subnets.SetFilter(L"SUBNET = ?", {key});
    if (!OpenRecordset(subnets, Recordset::OpenType::dynaset, L"Failed to open subnet recordset.")) return FALSE;
    if (!subnets.CanUpdate() || !subnets.CanAppend()) {
      SetLastErrorText(L"Recordset is not updateble.");
      return FALSE;
    }
    // No row under the key means this call adds a subnet.
    added = subnets.IsEOF();
    // The found row's stored name, passed so that the row does not clash with itself.
    const std::optional<std::wstring> current = added ? std::nullopt : std::optional(subnets.m_SUBNET);
    // The engines word a key violation differently; the console knows this text.
    if (SubnetNameTaken(db, info->SUBNET, current)) {
      SetLastErrorText(DuplicateKeyRefusal(L"SUBNET"));
      return FALSE;
    }
    if (added) {
      subnets.AddNew();
    } else {
      subnets.Edit();
    }
    // The key as it is; the other texts NULL when empty.
    subnets.m_SUBNET = info->SUBNET;
    SetFieldsFrom(kSubnetRecordsetFields, subnets, kSubnetInfoFields, *info,
                  tolmira::tables::all_but(tolmira::tables::subnet::SUBNET));
    // The repository is not checked here; the list reports one that is gone.
    subnets.m_SWREPID = info->SWREP.SWREPID;
    // Update writes the row only after the duplicate check passed; the commit follows.
    subnets.Update();
    transaction.commit();
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  // The audit row is written after the commit. A new subnet is logged under its new name, a
  // changed one under the key it was found by, so a rename logs the old name.
  WriteAuditRow(*this, db, kLogSubnet,
                {added ? FormatServerString(kCreatedSubnet, info->SUBNET) : FormatServerString(kModifiedSubnet, key)});
  return TRUE;
}

// Removes the subnet by exact name inside a transaction; it needs a non-empty name and
// administrator status or the SUBNET right, and logs the deletion only after the commit.
BOOL CDatabaseIF::DeleteSubnet(DbConnection* db, const std::wstring* subnet) {
  if (subnet == nullptr || subnet->empty()) {
    SetLastErrorText(L"Invalid subnet info passed.");
    return FALSE;
  }
  if (GetCurrentUser().empty()) {
    SetLastErrorText(L"User name not known!");
    return FALSE;
  }
  if (!HasAdminOrRight(*this, db, &PERMISSINFO::SUBNET, L"does not has the right to delete subnet information.")) {
    return FALSE;
  }
  try {
    odbc::Transaction transaction(db->GetConnection());
    db->ExecuteSQL(L"delete from subnet where SUBNET = ?", {*subnet});
    transaction.commit();
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  WriteAuditRow(*this, db, kLogSubnet, {FormatServerString(kDeletedSubnet, *subnet)});
  return TRUE;
}
