/*
 * ReadSubnetRows walks the database's linked list of SUBNET rows, copying each node into a
 * SubnetRow and freeing it. SubnetHoldingAddress searches those rows for the first one whose mask
 * puts an address in the same network.
 */
#include "services/comms/SubnetTable.h"

#include "platform/text/bounded_copy.h"
#include "services/common/host_address.h"
#include "services/dbif/Vosk.h"

using tolmira::text::field_view;

std::vector<SubnetRow> ReadSubnetRows(long db) {
  std::vector<SubnetRow> rows;
  tag_SUBNETLIST* list = nullptr;
  if (!DB_GetSubnetList(db, &list)) list = nullptr;
  while (list != nullptr) {
    tag_SUBNETLIST* next = list->pNext;
    SubnetRow row{std::wstring(field_view(list->SUBNET)), std::wstring(field_view(list->SUBNETMASK))};
    if (row.subnet.size() > 15) row.subnet.resize(15);
    rows.push_back(std::move(row));
    delete list;
    list = next;
  }
  return rows;
}

std::wstring SubnetHoldingAddress(const std::vector<SubnetRow>& rows, std::wstring_view ip) {
  for (const SubnetRow& row : rows) {
    std::wstring ofAddress;
    std::wstring ofRow;
    if (GetBroadcastAddress(ip, row.mask, ofAddress) && GetBroadcastAddress(row.subnet, row.mask, ofRow) &&
        ofAddress == ofRow) {
      return row.subnet;
    }
  }
  return {};
}
