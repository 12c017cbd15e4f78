// Client reconciliation: every client is compared with the default images
// that its three groups, its flash size and its operating system match, and
// pending updates are scheduled where it differs: the image (with all the
// default packages) when the client runs another image or its package
// history deviates from the defaults, the missing packages when the history
// is a leading part of them. The updates are booked to "Update Service".
//
// The rows of a selection are read before anything is changed. The clients
// are then reconciled a batch at a time, each batch one transaction with a
// few statements for all of its clients, and each client's new schedule all
// or nothing: its history and pending rows go only together with its new
// rows coming in, so that no failure or crash leaves a client with half a
// schedule. A client the database refuses fails alone.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/odbc/batch.h"
#include "platform/odbc/statement/value_rows.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/format.h"
#include "platform/text/text.h"
#include "services/common/service_log.h"
#include "services/dbif/database/NTTableRecordsets.h"
#include "services/dbif/database/SqlText.h"
#include "services/dbif/operations/DBManager.h"
#include "services/dbif/operations/OperationSupport.h"
#include "services/dbif/operations/ReconcileTime.h"
#include "services/dbif/operations/VoskErrorText.h"
#include "services/dbif/pending/PendingWords.h"
#include "services/dbif/Vosk.h"

namespace {

namespace odbc = tolmira::odbc;
using tolmira::text::field_view;
using tolmira::text::format;
using tolmira::time::DateTime;

constexpr int kStatic = CNTRecordset::staticCursor;
constexpr const wchar_t* kReconcileUser = L"Update Service";

// The clients of one transaction.
constexpr std::size_t kClientsPerBatch = 250;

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

constexpr const wchar_t* kImagesFailed = L"Fail to schedule update for clients whose image is out of date";
constexpr const wchar_t* kPackagesFailed =
    L"Fail to schedule update for client %s whose software package(s) is(are) out of date";

struct ClientImage {
  std::wstring mac;
  std::int32_t defaultImage = 0;
  std::wstring imageName;
};

struct ScheduledPackage {
  std::wstring name;
  int order = 0;
};

// A default package as DEFSWPKG lists it, by SEQUENCE.
struct DefaultPackage {
  std::wstring name;
  std::optional<int> sequence;
};

// A client's new schedule: its history and pending rows go, these come.
struct NewSchedule {
  const ClientImage* client;
  std::vector<ScheduledPackage> packages;
  std::wstring refusal;  // empty while it stands
};

// MACs compared as the database compares them: without regard to case.
std::wstring MacKey(std::wstring_view mac) { return tolmira::text::to_upper(mac); }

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

// The clients in batches of at most kClientsPerBatch, in their order, a
// client that matches several default images never twice in one batch: its
// later entries see what the earlier ones wrote.
std::vector<std::vector<const ClientImage*>> Batches(const std::vector<ClientImage>& clients) {
  std::vector<std::vector<const ClientImage*>> batches(1);
  std::set<std::wstring> inBatch;
  for (const ClientImage& client : clients) {
    if (batches.back().size() >= kClientsPerBatch || !inBatch.insert(MacKey(client.mac)).second) {
      batches.emplace_back();
      inBatch = {MacKey(client.mac)};
    }
    batches.back().push_back(&client);
  }
  if (batches.back().empty()) batches.pop_back();
  return batches;
}

class CReconciliation {
 public:
  CReconciliation(long handle, CNTDatabase& database)
      : m_manager(DBManager()), m_handle(handle), m_database(database) {}

  int ReconcileImages();
  int ReconcilePackages();

 private:
  std::optional<std::vector<ClientImage>> ReadClientImages(std::wstring_view firstCondition);
  // The default packages of an image by SEQUENCE, read once per call.
  const std::vector<DefaultPackage>* DefaultPackages(std::int32_t defaultImage);
  // The package histories of the clients, by TRANSID and SENDTIME, by MAC key.
  std::optional<std::map<std::wstring, std::vector<std::wstring>>> ReadHistories(
      const std::vector<const ClientImage*>& clients);
  // The image and every default package after it.
  std::optional<NewSchedule> ImageSchedule(const ClientImage& client);
  // Writes the batch's schedules (those not refused already) in one
  // transaction; each refused schedule says why. False, with the last error
  // set and every schedule refused, when the batch as a whole could not be
  // written.
  bool WriteSchedules(std::vector<NewSchedule>& schedules);
  // Throws odbc::Error.
  void WriteTogether(const std::vector<NewSchedule*>& schedules, const ReconcileTime& time);
  int GetReconcileTime(ReconcileTime& time);

  CDBManager& m_manager;
  long m_handle;
  CNTDatabase& m_database;
  std::map<std::int32_t, std::vector<DefaultPackage>> m_defaults;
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

const std::vector<DefaultPackage>* CReconciliation::DefaultPackages(std::int32_t defaultImage) {
  if (const auto known = m_defaults.find(defaultImage); known != m_defaults.end()) return &known->second;
  CNTRecordset rows(&m_database);
  if (!rows.Open(kStatic, CNTStatement(L"Select SWPKGNAME, SEQUENCE from DEFSWPKG where DEFIMGNUM = ? "
                                       L"Order by SEQUENCE NULLS FIRST",
                                       {SqlValue(defaultImage)}))) {
    m_manager.SetLastError(rows.GetErrorText());
    return nullptr;
  }
  std::vector<DefaultPackage> packages;
  const bool read = ReadRows(rows, [&] {
    DefaultPackage package;
    std::wstring sequence;
    rows.GetFieldValue(L"SWPKGNAME", package.name);
    rows.GetFieldValue(L"SEQUENCE", sequence);
    if (!sequence.empty()) package.sequence = NumberFromText(sequence);
    packages.push_back(std::move(package));
  });
  if (!read) return nullptr;
  return &m_defaults.emplace(defaultImage, std::move(packages)).first->second;
}

std::optional<std::map<std::wstring, std::vector<std::wstring>>> CReconciliation::ReadHistories(
    const std::vector<const ClientImage*>& clients) {
  std::vector<SqlValue> macs;
  for (const ClientImage* client : clients) macs.emplace_back(client->mac);
  CNTRecordset rows(&m_database);
  const odbc::Dialect& dialect = m_database.GetConnection()->dialect();
  if (!rows.Open(kStatic, CNTStatement(L"Select CLMACADD, SWPKGNAM from CLSWPKGS where CLMACADD " +
                                           dialect.text_keys_condition(clients.size()) +
                                           L" Order by TRANSID NULLS FIRST, SENDTIME NULLS FIRST",
                                       dialect.text_keys_values(std::move(macs))))) {
    m_manager.SetLastError(rows.GetErrorText());
    return std::nullopt;
  }
  std::map<std::wstring, std::vector<std::wstring>> histories;
  const bool read = ReadRows(rows, [&] {
    std::wstring mac;
    std::wstring package;
    rows.GetFieldValue(L"CLMACADD", mac);
    rows.GetFieldValue(L"SWPKGNAM", package);
    histories[MacKey(mac)].push_back(std::move(package));
  });
  if (!read) return std::nullopt;
  return histories;
}

// The image with order 1, then the default packages in SEQUENCE order, each
// at SEQUENCE plus 1 (a NULL SEQUENCE takes the order of the package
// before it, 1 for the first).
std::optional<NewSchedule> CReconciliation::ImageSchedule(const ClientImage& client) {
  const std::vector<DefaultPackage>* defaults = DefaultPackages(client.defaultImage);
  if (defaults == nullptr) return std::nullopt;
  NewSchedule schedule{&client, {{client.imageName, 1}}, {}};
  int order = 1;
  for (const DefaultPackage& package : *defaults) {
    if (package.sequence) order = *package.sequence + 1;
    schedule.packages.push_back({package.name, order});
  }
  return schedule;
}

int CReconciliation::GetReconcileTime(ReconcileTime& time) {
  tag_PARAMETERINFO parameters;
  if (!DB_GetParameter(m_handle, &parameters)) return 0;
  time = NextReconcileTime(DateTime::now(), parameters.IMMDRECONCILE, parameters.RECONCILETIME);
  return 1;
}

void CReconciliation::WriteTogether(const std::vector<NewSchedule*>& schedules, const ReconcileTime& time) {
  odbc::Connection& connection = *m_database.GetConnection();
  std::vector<SqlValue> macs;
  for (const NewSchedule* schedule : schedules) macs.emplace_back(schedule->client->mac);
  // Each client's schedule starts afresh: its history and every pending row go.
  const std::wstring clients = connection.dialect().text_keys_condition(macs.size());
  macs = connection.dialect().text_keys_values(std::move(macs));
  connection.execute(L"Delete from CLSWPKGS where CLMACADD " + clients, macs);
  connection.execute(L"Delete from PENDING where CLMACADD " + clients, macs);

  const SqlValue type(*UpdateTypeWord(time.demand ? DEMAND : SCHEDULED));
  const SqlValue when(time.when.to_sql());
  const SqlValue created(DateTime::now().to_sql());
  const SqlValue user(kReconcileUser);
  const SqlValue status(*PendingStatusName(PENDING));
  std::vector<std::pair<const std::wstring*, const ScheduledPackage*>> rows;
  for (const NewSchedule* schedule : schedules) {
    for (const ScheduledPackage& package : schedule->packages) rows.emplace_back(&schedule->client->mac, &package);
  }
  const std::vector<odbc::RowValueKind> kinds{odbc::RowValueKind::key, odbc::RowValueKind::text,
                                              odbc::RowValueKind::integer};
  const std::size_t rowsPerInsert = odbc::ValueRows::max_rows(connection.engine(), kinds.size());
  for (std::size_t first = 0; first < rows.size(); first += rowsPerInsert) {
    const std::size_t count = std::min(rowsPerInsert, rows.size() - first);
    odbc::ValueRows pending(connection.engine(), kinds);
    for (std::size_t i = first; i < first + count; ++i) {
      pending.add({SqlValue(*rows[i].first), SqlValue(rows[i].second->name), SqlValue(rows[i].second->order)});
    }
    // The type, the times, the user and the status are every row's, bound
    // once; a row's client, package and order are its own.
    std::vector<SqlValue> values{type, when, created, user, status};
    pending.append_parameters(values);
    connection.execute(
        L"Insert into PENDING (CLMACADD,SWPKGNAM,\"ORDER\",UPDTYPE,SCHDATETIME,CRTDATETIME,CRTUSER,STATUS) "
        L"select column1, column2, column3, ?, ?, ?, ?, ? from " + pending.source() + L" as v",
        values);
  }
}

bool CReconciliation::WriteSchedules(std::vector<NewSchedule>& schedules) {
  std::vector<NewSchedule*> items;
  for (NewSchedule& schedule : schedules) {
    if (schedule.refusal.empty()) items.push_back(&schedule);
  }
  if (items.empty()) return true;
  odbc::Connection* connection = m_database.GetConnection();
  ReconcileTime time;
  bool written = false;
  if (connection == nullptr) {
    m_manager.SetLastError(L"Invalid database handle");
  } else if (!GetReconcileTime(time)) {
    m_manager.SetLastError(L"Fail to get reconciliation time");
  } else {
    try {
      odbc::write_batch(
          *connection, items, [&](const std::vector<NewSchedule*>& some) { WriteTogether(some, time); },
          [](NewSchedule& schedule, const odbc::Error& error) { schedule.refusal = ExceptionText(error); });
      written = true;
    } catch (const std::exception& error) {
      m_manager.SetLastError(ExceptionText(error));
    }
  }
  // Nothing of a batch that could not be written stands.
  if (!written) {
    for (NewSchedule* schedule : items) schedule->refusal = DB_GetLastError();
  }
  return written;
}

int CReconciliation::ReconcileImages() {
  const std::optional<std::vector<ClientImage>> clients = ReadClientImages(kImageOutOfDate);
  if (!clients) return 0;
  // The result is that of the last client; a failed one does not stop the others.
  int result = 1;
  bool failed = false;
  for (const std::vector<const ClientImage*>& batch : Batches(*clients)) {
    std::vector<NewSchedule> schedules;
    for (const ClientImage* client : batch) {
      std::optional<NewSchedule> schedule = ImageSchedule(*client);
      schedules.push_back(schedule ? std::move(*schedule) : NewSchedule{client, {}, DB_GetLastError()});
    }
    WriteSchedules(schedules);
    for (const NewSchedule& schedule : schedules) {
      result = schedule.refusal.empty() ? 1 : 0;
      if (result == 1) continue;
      failed = true;
      LogMessage(LogLevel::activity, L"Fail to schedule %s for %s", schedule.client->imageName, schedule.client->mac);
    }
  }
  if (failed) m_manager.SetLastError(kImagesFailed);
  return result;
}

int CReconciliation::ReconcilePackages() {
  const std::optional<std::vector<ClientImage>> clients = ReadClientImages(kImageCurrent);
  if (!clients) return 0;
  int result = 1;
  for (const std::vector<const ClientImage*>& batch : Batches(*clients)) {
    const std::optional<std::map<std::wstring, std::vector<std::wstring>>> histories = ReadHistories(batch);
    if (!histories) return 0;
    std::vector<NewSchedule> schedules;
    for (const ClientImage* client : batch) {
      const std::vector<DefaultPackage>* defaults = DefaultPackages(client->defaultImage);
      if (defaults == nullptr) return 0;
      const auto found = histories->find(MacKey(client->mac));
      const std::vector<std::wstring> none;
      const std::vector<std::wstring>& history = found == histories->end() ? none : found->second;
      // Names are compared without regard to case.
      const bool leadingPart = history.size() <= defaults->size() &&
                               std::equal(history.begin(), history.end(), defaults->begin(),
                                          [](const std::wstring& name, const DefaultPackage& package) {
                                            return tolmira::text::iequals(name, package.name);
                                          });
      if (!leadingPart) {
        std::optional<NewSchedule> schedule = ImageSchedule(*client);
        if (!schedule) return 0;
        schedules.push_back(std::move(*schedule));
        continue;
      }
      // A client whose history is its defaults gets nothing; one whose
      // history leads them gets the missing packages, from order 1.
      NewSchedule missing{client, {}, {}};
      int order = 1;
      for (std::size_t j = history.size(); j < defaults->size(); ++j, ++order) {
        missing.packages.push_back({(*defaults)[j].name, order});
      }
      if (!missing.packages.empty()) schedules.push_back(std::move(missing));
    }
    WriteSchedules(schedules);
    for (const NewSchedule& schedule : schedules) {
      if (!schedule.refusal.empty()) m_manager.SetLastError(format(kPackagesFailed, schedule.client->mac));
    }
    // The result is that of the last client handled (1 when its lists were equal).
    const bool lastScheduled = !schedules.empty() && schedules.back().client == batch.back();
    result = lastScheduled && !schedules.back().refusal.empty() ? 0 : 1;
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
