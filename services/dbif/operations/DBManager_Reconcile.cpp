// Client reconciliation: every client is compared with the default images
// that its three groups, its flash size and its operating system match, and
// pending updates are scheduled where it differs: the image (with all the
// default packages) when the client runs another image or its package
// history deviates from the defaults, the missing packages when the history
// is a leading part of them. The updates are booked to "Update Service".
//
// Nothing runs in one transaction: each statement commits on its own, and
// the rows of a selection are read before anything is changed.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/text/bounded_copy.h"
#include "platform/text/format.h"
#include "platform/text/text.h"
#include "services/common/service_log.h"
#include "services/dbif/operations/DBManager.h"
#include "services/dbif/database/NTTableRecordsets.h"
#include "services/dbif/operations/OperationSupport.h"
#include "services/dbif/pending/PendingWords.h"
#include "services/dbif/operations/ReconcileTime.h"
#include "services/dbif/database/SqlText.h"
#include "services/dbif/Vosk.h"

namespace {

using tolmira::text::field_view;
using tolmira::text::format;
using tolmira::time::DateTime;

constexpr int kStatic = CNTRecordset::staticCursor;
constexpr const wchar_t* kReconcileUser = L"Update Service";

// The clients with the default images they match; the selections differ in
// their first condition only. The Order by clauses put NULLs first on both
// engines.
constexpr std::wstring_view kSelectClientImages =
    L"Select CLMACADD, DEFIMGNUM, IMAGENAME from CLIENTS C, DEFIMAGE I Where ";
constexpr std::wstring_view kImageOutOfDate =
    L"((C.IMAGE is null and I.IMAGENAME is not null) or (C.IMAGE <> I.IMAGENAME))";
constexpr std::wstring_view kImageCurrent = L"(C.IMAGE = I.IMAGENAME)";
constexpr std::wstring_view kMatchingDefaultImage =
    L" and  ((I.GROUP1 = '*') or (C.GROUP1 is null and I.GROUP1 is null) or (C.GROUP1 = I.GROUP1)) and "
    L" ((I.GROUP2 = '*') or (C.GROUP2 is null and I.GROUP2 is null) or (C.GROUP2 = I.GROUP2)) and "
    L" ((I.GROUP3 = '*') or (C.GROUP3 is null and I.GROUP3 is null) or (C.GROUP3 = I.GROUP3)) and "
    L"  C.FLASHSZ = I.MEDIASIZE and   C.OS = I.OS";

struct ClientImage {
  std::wstring mac;
  std::int32_t defaultImage = 0;
  std::wstring imageName;
};

struct ScheduledPackage {
  std::wstring name;
  int order = 0;
};

// Walks a recordset that Open has left on its first row; false, with the
// last error set, when a row cannot be read.
template <typename Recordset, typename Take>
bool ReadRows(Recordset& rows, Take take) {
  while (!rows.IsEOF()) {
    take();
    if (!rows.MoveNext()) {
      DBManager().SetLastError(rows.GetErrorText());
      return false;
    }
  }
  rows.Close();
  return true;
}

class CReconciliation {
 public:
  CReconciliation(long handle, CNTDatabase& database)
      : m_manager(DBManager()), m_handle(handle), m_database(database) {}

  int ReconcileImages();
  int ReconcilePackages();

 private:
  std::optional<std::vector<ClientImage>> ReadClientImages(std::wstring_view firstCondition);
  std::optional<std::vector<std::wstring>> ReadDefaultPackages(std::int32_t defaultImage);
  std::optional<std::vector<std::wstring>> ReadHistory(const std::wstring& mac);
  int ReconcileClientPackages(const ClientImage& client, const std::vector<std::wstring>& defaults,
                              const std::vector<std::wstring>& history);
  int ScheduleImage(const ClientImage& client);
  int ClearClientSchedule(const std::wstring& mac, ReconcileTime& time);
  int GetReconcileTime(ReconcileTime& time);
  int InsertReconcileUpdate(const std::wstring& mac, const std::wstring& name, int order, const ReconcileTime& time);
  int ScheduleDefaultPackages(const std::wstring& mac, std::int32_t defaultImage, const ReconcileTime& time,
                              int orderOffset);

  CDBManager& m_manager;
  long m_handle;
  CNTDatabase& m_database;
};

std::optional<std::vector<ClientImage>> CReconciliation::ReadClientImages(std::wstring_view firstCondition) {
  CNTRecordset clients(&m_database);
  std::wstring sql(kSelectClientImages);
  sql.append(firstCondition).append(kMatchingDefaultImage);
  if (!clients.Open(kStatic, CNTStatement(std::move(sql)))) {
    m_manager.SetLastError(clients.GetErrorText());
    return std::nullopt;
  }
  std::vector<ClientImage> list;
  const bool read = ReadRows(clients, [&] {
    ClientImage client;
    std::wstring number;
    clients.GetFieldValue(L"CLMACADD", client.mac);
    clients.GetFieldValue(L"DEFIMGNUM", number);
    clients.GetFieldValue(L"IMAGENAME", client.imageName);
    client.defaultImage = NumberFromText(number);
    list.push_back(std::move(client));
  });
  if (!read) return std::nullopt;
  return list;
}

std::optional<std::vector<std::wstring>> CReconciliation::ReadDefaultPackages(std::int32_t defaultImage) {
  CNTDefSwPkgRecordset packages(&m_database);
  packages.m_strFilter = CNTStatement(L"DEFIMGNUM = ?", {SqlValue(defaultImage)});
  packages.m_strSort = L"SEQUENCE NULLS FIRST";
  if (!packages.Open(kStatic)) {
    m_manager.SetLastError(packages.GetErrorText());
    return std::nullopt;
  }
  std::vector<std::wstring> names;
  if (!ReadRows(packages, [&] { names.emplace_back(field_view(packages.m_rec.SWPKGNAME)); })) return std::nullopt;
  return names;
}

std::optional<std::vector<std::wstring>> CReconciliation::ReadHistory(const std::wstring& mac) {
  CNTClSwPkgsRecordset history(&m_database);
  history.m_strFilter = CNTStatement(L"CLMACADD = ?", {SqlValue(mac)});
  history.m_strSort = L"TRANSID NULLS FIRST,SENDTIME NULLS FIRST";
  if (!history.Open(kStatic)) {
    m_manager.SetLastError(history.GetErrorText());
    return std::nullopt;
  }
  std::vector<std::wstring> names;
  if (!ReadRows(history, [&] { names.emplace_back(field_view(history.m_rec.SWPKGNAM)); })) return std::nullopt;
  return names;
}

int CReconciliation::ReconcileImages() {
  const std::optional<std::vector<ClientImage>> clients = ReadClientImages(kImageOutOfDate);
  if (!clients) return 0;
  int result = 1;
  for (const ClientImage& client : *clients) {
    result = ScheduleImage(client);
    if (!result) m_manager.SetLastError(L"Fail to schedule update for clients whose image is out of date");
  }
  return result;
}

int CReconciliation::ReconcilePackages() {
  const std::optional<std::vector<ClientImage>> clients = ReadClientImages(kImageCurrent);
  if (!clients) return 0;
  int result = 1;
  for (const ClientImage& client : *clients) {
    const std::optional<std::vector<std::wstring>> defaults = ReadDefaultPackages(client.defaultImage);
    if (!defaults) return 0;
    const std::optional<std::vector<std::wstring>> history = ReadHistory(client.mac);
    if (!history) return 0;
    result = ReconcileClientPackages(client, *defaults, *history);
    if (!result) {
      m_manager.SetLastError(
          format(L"Fail to schedule update for client %s whose software package(s) is(are) out of date", client.mac));
    }
  }
  return result;
}

// Names are compared without regard to case.
int CReconciliation::ReconcileClientPackages(const ClientImage& client, const std::vector<std::wstring>& defaults,
                                             const std::vector<std::wstring>& history) {
  const bool leadingPart =
      history.size() <= defaults.size() &&
      std::equal(history.begin(), history.end(), defaults.begin(),
                 [](const std::wstring& a, const std::wstring& b) { return tolmira::text::iequals(a, b); });
  if (!leadingPart) return ScheduleImage(client);
  if (history.size() == defaults.size()) return 1;

  ReconcileTime time;
  if (!ClearClientSchedule(client.mac, time)) return 0;
  int order = 1;
  for (std::size_t j = history.size(); j < defaults.size(); ++j, ++order) {
    if (!InsertReconcileUpdate(client.mac, defaults[j], order, time)) return 0;
  }
  return 1;
}

int CReconciliation::ScheduleImage(const ClientImage& client) {
  ReconcileTime time;
  if (!ClearClientSchedule(client.mac, time)) return 0;
  if (!InsertReconcileUpdate(client.mac, client.imageName, 1, time)) return 0;
  return ScheduleDefaultPackages(client.mac, client.defaultImage, time, 1);
}

// The client's history and every pending row of it go; its schedule starts
// afresh.
int CReconciliation::ClearClientSchedule(const std::wstring& mac, ReconcileTime& time) {
  if (!DB_ClearHistory(m_handle, mac.c_str())) return 0;
  if (!m_manager.ExecSQL(m_database, CNTStatement(L"Delete from PENDING where CLMACADD = ?", {SqlValue(mac)}))) {
    return 0;
  }
  if (!GetReconcileTime(time)) {
    m_manager.SetLastError(L"Fail to get reconciliation time");
    return 0;
  }
  return 1;
}

int CReconciliation::GetReconcileTime(ReconcileTime& time) {
  tag_PARAMETERINFO parameters;
  if (!DB_GetParameter(m_handle, &parameters)) return 0;
  time = NextReconcileTime(DateTime::now(), parameters.IMMDRECONCILE, parameters.RECONCILETIME);
  return 1;
}

int CReconciliation::InsertReconcileUpdate(const std::wstring& mac, const std::wstring& name, int order,
                                           const ReconcileTime& time) {
  CNTStatement sql(
      L"Insert into PENDING (CLMACADD,SWPKGNAM,\"ORDER\",UPDTYPE,SCHDATETIME,CRTDATETIME,CRTUSER,STATUS) "
      L"values (?, ?, ?",
      {SqlValue(mac), SqlValue(name), SqlValue(order)});
  AppendSqlValue(sql, L"", *UpdateTypeWord(time.demand ? DEMAND : SCHEDULED));
  sql.Append(L", ").AppendValue(SqlValue(time.when.to_sql()));
  sql.Append(L", ").AppendValue(SqlValue(DateTime::now().to_sql()));
  AppendSqlValue(sql, L"", kReconcileUser);
  AppendSqlValue(sql, L"", *PendingStatusName(PENDING));
  sql.Append(L")");
  return m_manager.ExecSQL(m_database, sql);
}

// The default packages in SEQUENCE order, each at SEQUENCE plus the offset
// (a NULL SEQUENCE takes the order of the package before it, 1 for the
// first). A failed insert is logged and the others are still tried; the
// result is that of the last insert.
int CReconciliation::ScheduleDefaultPackages(const std::wstring& mac, std::int32_t defaultImage,
                                             const ReconcileTime& time, int orderOffset) {
  CNTRecordset rows(&m_database);
  if (!rows.Open(kStatic, CNTStatement(L"Select SWPKGNAME, SEQUENCE from DEFSWPKG where DEFIMGNUM = ? "
                                       L"Order by SEQUENCE NULLS FIRST",
                                       {SqlValue(defaultImage)}))) {
    m_manager.SetLastError(rows.GetErrorText());
    return 0;
  }
  std::vector<ScheduledPackage> packages;
  int order = 1;
  const bool read = ReadRows(rows, [&] {
    std::wstring name;
    std::wstring sequence;
    rows.GetFieldValue(L"SWPKGNAME", name);
    rows.GetFieldValue(L"SEQUENCE", sequence);
    if (!sequence.empty()) order = NumberFromText(sequence) + orderOffset;
    packages.push_back({std::move(name), order});
  });
  if (!read) return 0;

  int result = 1;
  for (const ScheduledPackage& package : packages) {
    result = InsertReconcileUpdate(mac, package.name, package.order, time);
    if (!result) {
      const std::wstring text = format(L"Fail to schedule %s for %s", package.name, mac);
      LogMessage(LogLevel::activity, L"%s", text);
      m_manager.SetLastError(text);
    }
  }
  return result;
}

}  // namespace

int DB_ReconcileClients(long handle) {
  CDBManager& manager = DBManager();
  const std::shared_ptr<CNTDatabase> database = manager.GetDatabase(handle);
  if (!database) return 0;
  CReconciliation reconciliation(handle, *database);
  if (!reconciliation.ReconcileImages()) {
    manager.SetLastError(L"Fail to reconcile clients");
    return 0;
  }
  const int result = reconciliation.ReconcilePackages();
  if (!result) manager.SetLastError(L"Fail to reconcile clients");
  return result;
}
