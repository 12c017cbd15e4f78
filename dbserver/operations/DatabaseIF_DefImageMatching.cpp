// The questions the default-configuration wizard asks before it saves a new
// default image: which clients of its groups have too little flash for it,
// which stored default images it matches, and which clients already have a
// default image that it would replace. Read only, open to everybody.
//
// A group level of a default image (or of the record describing one) holds a
// group value, the wildcard "*" (any group) or nothing (no group: NULL in a
// table, an empty text in a record); a client's level holds a group value or
// NULL. Values are statement parameters.
#include <array>
#include <string>
#include <string_view>

#include "dbserver/operations/DatabaseIF.h"
#include "dbserver/operations/DefImageRows.h"
#include "dbserver/recordset/PlainRecordset.h"
#include "dbserver/operations/ResultLists.h"
#include "dbserver/recordset/SqlTerms.h"
#include "dbserver/operations/StringTable.h"
#include "dbserver/recordset/TableRecordsets.h"
#include "platform/odbc/error.h"

namespace odbc = tolmira::odbc;

namespace {

// String-table texts.
constexpr unsigned kFailedToOpen = 78;
constexpr unsigned kInvalidClientPointer = 110;
constexpr unsigned kClientTable = 111;

constexpr std::wstring_view kWildcard = L"*";

std::array<const std::wstring*, 3> Levels(const DEFIMAGEINFO& image) {
  return {&image.GROUP1, &image.GROUP2, &image.GROUP3};
}

// How a level's value meets the rows it selects.
enum class StoredLevels {
  exact,        // rows hold groups (clients): a value selects that group
  withWildcard  // rows hold patterns (default images): a value selects it or "*"
};

// One condition per level, on the columns `prefix`GROUP1 to GROUP3: an empty
// level selects NULL, "*" any group, a value that group (or a stored "*").
void AddLevelConditions(SqlTerms& condition, const DEFIMAGEINFO& levels, std::wstring_view prefix,
                        StoredLevels stored) {
  const auto levelValues = Levels(levels);
  for (std::size_t level = 0; level < levelValues.size(); ++level) {
    const std::wstring& value = *levelValues[level];
    const std::wstring column = std::wstring(prefix) + L"GROUP" + std::to_wstring(level + 1);
    if (value.empty()) {
      condition.Add(column + L" is Null");
    } else if (value == kWildcard) {
      condition.Add(column + L" is not null");
    } else if (stored == StoredLevels::exact) {
      condition.Add(column + L" = ?", value);
    } else {
      condition.Add(L"(" + column + L" = ? or " + column + L" = '*')", value);
    }
  }
}

// The default images whose pattern covers the image's levels.
SqlTerms CoveringImagesCondition(const DEFIMAGEINFO& image) {
  SqlTerms condition(L" and ");
  AddLevelConditions(condition, image, L"", StoredLevels::withWildcard);
  return condition;
}

void AppendClient(const CClientRecordset& row) {
  CLIENTINFO client;
  client.FLASHSZ = row.m_FLASHSZ;
  client.MEM = row.m_MEM;
  client.CLMACADD = row.m_CLMACADD;
  client.CLNAME = row.m_CLNAME;
  client.IPADDR = row.m_IPADDR;
  client.IPTYPE = row.m_IPTYPE;
  client.IMAGE = row.m_IMAGE;
  client.OS = row.m_OS;
  client.FLASHMFG = row.m_FLASHMFG;
  client.GROUP = {row.m_GROUP1, row.m_GROUP2, row.m_GROUP3, row.m_GROUP4, row.m_GROUP5, row.m_GROUP6};
  client.ICAVERSION = row.m_ICAVERSION;
  g_ClientList.push_back(std::move(client));
}

}  // namespace

BOOL CDatabaseIF::GetSmallFlashClientList(DbConnection* db, const DEFIMAGEINFO* image, std::list<CLIENTINFO>** list) {
  g_ClientList.clear();
  if (list == nullptr) {
    SetLastErrorText(LoadServerString(kInvalidClientPointer));
    return FALSE;
  }
  if (image == nullptr) {
    SetLastErrorText(L"Invalid Default Image Info pointer");
    return FALSE;
  }
  // The clients of the image's groups whose flash is below its media size.
  SqlTerms condition(L" and ");
  AddLevelConditions(condition, *image, L"", StoredLevels::exact);
  condition.Add(L"FLASHSZ < ?", image->MEDIASIZE);

  CClientRecordset clients(db);
  clients.SetFilter(condition.text(), condition.parameters());
  clients.m_strSort = L"CLNAME,FLASHSZ";
  if (!OpenRecordset(clients, Recordset::OpenType::snapshot,
                     FormatServerString(kFailedToOpen, LoadServerString(kClientTable)))) {
    return FALSE;
  }
  try {
    for (; !clients.IsEOF(); clients.MoveNext()) AppendClient(clients);
  } catch (const odbc::Error& error) {
    // A failed call leaves its list empty, whatever rows came before.
    g_ClientList.clear();
    SetLastErrorText(error);
    return FALSE;
  }
  *list = &g_ClientList;
  return TRUE;
}

BOOL CDatabaseIF::GetMatchingDefImageList(DbConnection* db, const DEFIMAGEINFO* key, std::list<DEFIMAGEINFO>** list) {
  g_DefImageList.clear();
  if (list == nullptr) {
    SetLastErrorText(L"Invalid CList pointer");
    return FALSE;
  }
  if (key == nullptr) {
    SetLastErrorText(L"Invalid default image info pointer");
    return FALSE;
  }
  // Patterns that cover the image's levels, of the same size and system.
  SqlTerms condition = CoveringImagesCondition(*key);
  condition.Add(L"MEDIASIZE = ?", key->MEDIASIZE);
  condition.Add(L"OS = ?", key->OS);
  try {
    CDefImageRecordset images(db);
    images.SetFilter(condition.text(), condition.parameters());
    images.Open(Recordset::OpenType::snapshot, {}, Recordset::readOnly);
    for (; !images.IsEOF(); images.MoveNext()) g_DefImageList.push_back(ReadDefImageRow(images));
  } catch (const odbc::Error& error) {
    g_DefImageList.clear();
    SetLastErrorText(error);
    return FALSE;
  }
  *list = &g_DefImageList;
  return TRUE;
}

BOOL CDatabaseIF::GetClientImageList(DbConnection* db, const DEFIMAGEINFO* clientFilter, const DEFIMAGEINFO* image,
                                     std::list<CLIENTIMAGEINFO>** list) {
  g_ClientImageList.clear();
  if (list == nullptr) {
    SetLastErrorText(LoadServerString(kInvalidClientPointer));
    return FALSE;
  }
  if (clientFilter == nullptr || image == nullptr) {
    SetLastErrorText(L"Invalid default image info pointer");
    return FALSE;
  }
  // Pairs every client C of the filter's groups that has room for the new
  // image with each default image D that applies to it now: D names C's
  // group or holds "*" at each level the filter gives, has no group where
  // the filter has none, fits C's flash and has an image name. D's groups
  // must also occur among the default images that cover the new image. The
  // operating system plays no part.
  const SqlTerms covering = CoveringImagesCondition(*image);
  SqlTerms condition(L" and ");
  AddLevelConditions(condition, *clientFilter, L"C.", StoredLevels::exact);
  condition.Add(L"C.FLASHSZ >= ?", image->MEDIASIZE);
  const auto filterLevels = Levels(*clientFilter);
  for (std::size_t level = 0; level < filterLevels.size(); ++level) {
    const std::wstring n = std::to_wstring(level + 1);
    if (filterLevels[level]->empty()) {
      condition.Add(L"D.GROUP" + n + L" is Null");
    } else {
      condition.Add(L"((C.GROUP" + n + L" = D.GROUP" + n + L") or ((C.GROUP" + n + L" is not null) and (D.GROUP" + n +
                    L" = '*')))");
    }
  }
  condition.Add(L"C.FLASHSZ >= D.MEDIASIZE");
  condition.Add(L"D.IMAGENAME is not null");
  for (std::size_t level = 0; level < filterLevels.size(); ++level) {
    if (filterLevels[level]->empty()) continue;
    const std::wstring column = L"GROUP" + std::to_wstring(level + 1);
    condition.Add(L"D." + column + L" in (SELECT " + column + L" from DEFIMAGE where " + covering.text() + L")",
                  covering.parameters());
  }
  try {
    CPlainRecordset pairs(db);
    pairs.Open(Recordset::OpenType::snapshot,
               L"SELECT C.CLNAME, D.IMAGENAME FROM CLIENTS AS C, DEFIMAGE AS D WHERE " + condition.text(),
               Recordset::readOnly, condition.parameters());
    for (; !pairs.IsEOF(); pairs.MoveNext()) {
      g_ClientImageList.push_back({pairs.GetFieldValue(0), pairs.GetFieldValue(1)});
    }
  } catch (const odbc::Error& error) {
    g_ClientImageList.clear();
    SetLastErrorText(error);
    return FALSE;
  }
  *list = &g_ClientImageList;
  return TRUE;
}
