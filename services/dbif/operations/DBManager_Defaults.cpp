// The default image and the default packages that match a client's groups
// and OS.
#include <memory>
#include <new>
#include <string>

#include "platform/text/bounded_copy.h"
#include "services/dbif/operations/DBManager.h"
#include "services/dbif/database/NTTableRecordsets.h"
#include "services/dbif/operations/OperationSupport.h"
#include "services/dbif/Vosk.h"

namespace {

using tolmira::text::field_view;

// " and " between conditions; the first one stands alone.
void AppendCondition(CNTStatement& filter, std::wstring_view condition) {
  if (!filter.IsEmpty()) filter.Append(L" and ");
  filter.Append(condition);
}

// A group of the client matches a default that names the same group or
// "*"; a client without the group matches only a default without it.
void AppendGroupCondition(CNTStatement& filter, std::wstring_view column, std::wstring_view group) {
  if (group.empty()) {
    AppendCondition(filter, std::wstring(column) + L" is null");
    return;
  }
  AppendCondition(filter, L"(");
  filter.Append(column).Append(L" = ").AppendValue(group).Append(L" or ").Append(column).Append(L" = '*')");
}

// The conditions on the groups and the OS of a default image, with the
// prefix of DEFIMAGE's columns ("" or "DI.").
void AppendClientConditions(CNTStatement& filter, const tag_CLIENTINFO& client, std::wstring_view prefix) {
  const std::wstring table(prefix);
  AppendGroupCondition(filter, table + L"GROUP1", field_view(client.GROUP1));
  AppendGroupCondition(filter, table + L"GROUP2", field_view(client.GROUP2));
  AppendGroupCondition(filter, table + L"GROUP3", field_view(client.GROUP3));
  if (!field_view(client.OS).empty()) {
    AppendCondition(filter, table + L"OS = ");
    filter.AppendValue(field_view(client.OS));
  }
}

}  // namespace

// With several matching images the last one (highest DEFIMGNUM) is given;
// with none the output record is left as it was.
int DB_GetDefaultImage(long handle, tag_CLIENTINFO* client, tag_DEFIMAGEINFO* image) {
  CDBManager& manager = DBManager();
  if (client == nullptr) {
    manager.SetLastError(L"CLIENTINFO struct pointer is uninitialized");
    return 0;
  }
  if (image == nullptr) {
    manager.SetLastError(L"DEFIMAGEINFO struct pointer is uninitialized");
    return 0;
  }
  const std::shared_ptr<CNTDatabase> database = manager.GetDatabase(handle);
  if (!database) return 0;
  CNTDefImageRecordset images(database.get());
  if (client->FLASHSZ != 0) images.m_strFilter.Append(L"MEDIASIZE <= ").AppendValue(client->FLASHSZ);
  AppendClientConditions(images.m_strFilter, *client, L"");
  images.m_strSort = L"DEFIMGNUM";
  if (!images.Open(CNTRecordset::staticCursor)) {
    manager.SetLastError(L"Failed to open DEFIMAGE recordset");
    return 0;
  }
  for (; !images.IsEOF(); images.MoveNext()) *image = images.m_rec;
  return 1;
}

// The packages come by image number and sequence.
int DB_GetDefaultSWPkgs(long handle, tag_CLIENTINFO* client, tag_DEFSWPKGINFOS** list) {
  CDBManager& manager = DBManager();
  if (list == nullptr) {
    manager.SetLastError(L"DEFSWPKGINFOS struct pointer is uninitialized");
    return 0;
  }
  if (client == nullptr) {
    manager.SetLastError(L"CLIENTINFO struct pointer is uninitialized");
    return 0;
  }
  const std::shared_ptr<CNTDatabase> database = manager.GetDatabase(handle);
  if (!database) return 0;
  CNTStatement conditions;
  AppendClientConditions(conditions, *client, L"DI.");
  CNTStatement sql(L"Select DS.DEFIMGNUM, SWPKGNAME, SEQUENCE from DEFSWPKG DS, DEFIMAGE DI where ");
  sql.AppendStatement(conditions).Append(L" and DS.DEFIMGNUM = DI.DEFIMGNUM Order by DS.DEFIMGNUM, SEQUENCE");
  CNTRecordset packages(database.get());
  if (!packages.Open(CNTRecordset::staticCursor, sql)) {
    manager.SetLastError(packages.GetErrorText());
    return 0;
  }
  *list = nullptr;
  tag_DEFSWPKGINFOS** tail = list;
  for (; !packages.IsEOF(); packages.MoveNext()) {
    auto* node = new (std::nothrow) tag_DEFSWPKGINFOS;
    if (node == nullptr) {
      manager.SetLastError(L"Failed to allocate DEFSWPKGINFOS pointer.");
      return 0;
    }
    std::wstring value;
    if (packages.GetFieldValue(L"DEFIMGNUM", value)) node->DEFIMGNUM = NumberFromText(value);
    packages.GetFieldValue(L"SWPKGNAME", node->SWPKGNAME);
    if (packages.GetFieldValue(L"SEQUENCE", value)) node->SEQUENCE = NumberFromText(value);
    *tail = node;
    tail = &node->pNext;
  }
  return 1;
}
