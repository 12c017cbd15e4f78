/*
 * Writes batches of clients' pending updates into PENDING. Write checks each client's records
 * first, then passes the clients that pass to odbc::write_batch, along with WriteTogether and a
 * callback that refuses a client with the error's text. WriteTogether reads the stored rows for
 * the clients' MAC addresses and plans every client: each update either inserts a new row or
 * reschedules an existing one. It then runs the plan as multi-row INSERTs, single UPDATEs and
 * audit rows. Keys are folded through the connection. The writer's construction time, user and
 * cached reschedule right hold for its whole life.
 */
#include "dbserver/operations/PendingUpdateWriter.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <utility>

#include "dbserver/operations/AuditRow.h"
#include "dbserver/operations/BatchStatements.h"
#include "dbserver/operations/DatabaseIF.h"
#include "dbserver/operations/DebugTrace.h"
#include "dbserver/operations/PendingRules.h"
#include "dbserver/operations/StringTable.h"
#include "platform/odbc/batch.h"
#include "platform/odbc/error.h"
#include "platform/odbc/folded_key.h"
#include "platform/odbc/statement/statement.h"
#include "platform/odbc/statement/value_rows.h"
#include "platform/text/format.h"

namespace odbc = tolmira::odbc;
using tolmira::time::DateTime;
using namespace pending_rules;

namespace {

// String-table texts.
constexpr unsigned kRescheduledUpdate = 19;
constexpr unsigned kScheduledUpdate = 24;

// Clients whose stored rows one read asks for: a batch of the distribution
// wizard's (250 clients) is one read.
constexpr std::size_t kClientsPerRead = 250;

// A row's own values (InsertedKinds) come from ValueRows; those every row
// shares (the times, the user, the status and the error text) are bound
// once.
constexpr std::wstring_view kInsert =
    L"INSERT INTO PENDING (CLMACADD, SWPKGNAM, CRTDATETIME, LCDATETIME, CRTUSER, LCUSER, STATUS, UPDTYPE, "
    L"SCHDATETIME, MAXPOST, ERRDESC, \"ORDER\") SELECT column1, column2, ?, ?, ?, ?, ?, column3, column4, column5, "
    L"?, column6 FROM ";
// Matches column1 to column6 of kInsert and the values Execute adds per row: MAC, package, type
// word, due time, MAXPOST and ORDER. A change to one of the three must be made in all.
const std::vector<odbc::RowValueKind> kInsertedKinds{odbc::RowValueKind::key,       odbc::RowValueKind::text,
                                                     odbc::RowValueKind::text,      odbc::RowValueKind::timestamp,
                                                     odbc::RowValueKind::integer,   odbc::RowValueKind::integer};
// CRTDATETIME, CRTUSER and ORDER keep their values.
constexpr std::wstring_view kReschedule =
    L"UPDATE PENDING SET LCDATETIME = ?, SUSPENDTILL = ?, TIMESTRIED = 0, LCUSER = ?, STATUS = ?, UPDTYPE = ?, "
    L"SCHDATETIME = ?, MAXPOST = ?, ERRDESC = ? WHERE CLMACADD = ? AND SWPKGNAM = ?";

// The word and due time of a row, as written or stored. A stored time that
// cannot be read refuses a reschedule, as the row's opening would have.
struct Schedule {
  std::wstring typeWord;
  // Null for a stored NULL. For a row planned in this batch it is the due time, which is the
  // writer's construction time for types other than SCHEDULED.
  DateTime scheduled;
  // False when reading the stored SCHDATETIME raised an error; PlanClient then refuses any
  // reschedule of that row with kOpenFailure.
  bool readable = true;
};

// Holds the folded MAC and package. The defaulted <=> gives the ordering std::map needs.
struct Key {
  std::wstring mac;
  std::wstring package;
  friend auto operator<=>(const Key&, const Key&) = default;
};

// REFUSED is the zero-based position of the update that was refused; Write's error callback passes
// 0 because a database failure names no update.
void Refuse(CLIENTUPDATES& client, std::int32_t index, std::wstring text) {
  client.SCHEDULED = FALSE;
  client.REFUSED = index;
  client.ERRTEXT = std::move(text);
}

int TypeOf(const tag_UPDATEINFO& update) { return update.UPDTYPE; }

// Every non-SCHEDULED row written by one writer gets the same due time, now_.
DateTime DueTime(const tag_UPDATEINFO& update, const DateTime& now) {
  return TypeOf(update) == UPDATE_SCHEDULED ? update.SCHDATETIME : now;
}

// Indexes kUpdateTypeWords without a check, so it is valid only for updates that passed RefusalOf,
// whose type is 0 to 3.
std::wstring_view WordOf(const tag_UPDATEINFO& update) {
  return kUpdateTypeWords[static_cast<std::size_t>(TypeOf(update))];
}

}  // namespace

// The rows the batch's clients have, by key, and how many each client has.
struct PendingUpdateWriter::StoredRows {
  // PlanClient adds each accepted client's rows here, so later clients in the same batch see them
  // as stored.
  std::map<Key, Schedule> rows;
  // Rows per folded MAC, stored plus planned; the ORDER of the client's next insert is built from
  // this count.
  std::map<std::wstring, std::int32_t> counts;
};

// What a batch writes, in the order of its updates.
struct PendingUpdateWriter::Plan {
  struct Insert {
    const tag_UPDATEINFO* update;
    // One more than the client's stored rows plus the rows planned before it.
    std::int32_t order;
  };
  std::vector<Insert> inserts;
  std::vector<const tag_UPDATEINFO*> reschedules;
  std::vector<CategorizedAuditEntry> audit;
};

PendingUpdateWriter::PendingUpdateWriter(CDatabaseIF& server, DbConnection* db, std::wstring user)
    : server_(server), db_(db), user_(std::move(user)), now_(DateTime::now()) {}

void PendingUpdateWriter::Write(std::list<CLIENTUPDATES>& clients) {
  odbc::write_batch(
      db_->GetConnection(), Checked(clients),
      [this](const std::vector<CLIENTUPDATES*>& some) { WriteTogether(some); },
      [](CLIENTUPDATES& client, const odbc::Error& error) { Refuse(client, 0, CDatabaseIF::ErrorText(error)); });
}

// Resets each client's outcome, then stops at the first refused update. For example, with updates
// A, B (bad type) and C, REFUSED is 1, C is never checked and the client is left out.
std::vector<CLIENTUPDATES*> PendingUpdateWriter::Checked(std::list<CLIENTUPDATES>& clients) {
  std::vector<CLIENTUPDATES*> checked;
  for (CLIENTUPDATES& client : clients) {
    client.SCHEDULED = FALSE;
    client.REFUSED = 0;
    client.ERRTEXT.clear();
    std::int32_t index = 0;
    for (const tag_UPDATEINFO& update : client.UPDATES) {
      std::wstring refusal = RefusalOf(update);
      if (!refusal.empty()) {
        Refuse(client, index, std::move(refusal));
        break;
      }
      ++index;
    }
    if (client.ERRTEXT.empty()) checked.push_back(&client);
  }
  return checked;
}

// All reads happen before any planning and all writes after it, so every client is planned against
// one snapshot plus the clients planned before it.
void PendingUpdateWriter::WriteTogether(const std::vector<CLIENTUPDATES*>& clients) {
  StoredRows stored = ReadStored(clients);
  Plan plan;
  for (CLIENTUPDATES* client : clients) PlanClient(*client, stored, plan);
  Execute(plan);
}

// Each folded MAC is asked for once, sent in the spelling first seen, and the keys are read
// kClientsPerRead at a time.
PendingUpdateWriter::StoredRows PendingUpdateWriter::ReadStored(const std::vector<CLIENTUPDATES*>& clients) {
  StoredRows stored;
  std::vector<odbc::Value> macs;
  std::map<std::wstring, bool> asked;
  for (const CLIENTUPDATES* client : clients) {
    for (const tag_UPDATEINFO& update : client->UPDATES) {
      if (asked.emplace(Fold(update.CLMACADD), true).second) macs.emplace_back(update.CLMACADD);
    }
  }
  try {
    ReadRowsOfKeys(db_->GetConnection(),
                   L"SELECT CLMACADD, SWPKGNAM, UPDTYPE, SCHDATETIME FROM PENDING WHERE CLMACADD", macs,
                   kClientsPerRead, [&](odbc::Statement& read) {
                     // Folded here as well, so stored keys compare equal to the keys PlanClient
                     // builds from the records.
                     const std::wstring mac = Fold(read.get_text(1).value_or(L""));
                     Schedule schedule{read.get_text(3).value_or(L""), DateTime::null()};
                     try {
                       // A failed timestamp read marks only this row unreadable; the rest of the
                       // read goes on.
                       const std::optional<odbc::Timestamp> due = read.get_timestamp(4);
                       if (due) schedule.scheduled = DateTime::from_sql(*due);
                     } catch (const odbc::Error&) {
                       schedule.readable = false;
                     }
                     stored.rows[{mac, Fold(read.get_text(2).value_or(L""))}] = std::move(schedule);
                     ++stored.counts[mac];
                   });
  } catch (const odbc::Error& error) {
    DebugTrace(std::wstring(kOpenFailure) + L": " + error.message());
    // A caller's text that no database text can hold says so itself.
    if (error.sqlstate() == odbc::sqlstate::kCharacterNotInRepertoire) throw;
    throw odbc::Error(error.sqlstate(), std::wstring(kOpenFailure));
  }
  return stored;
}

// The client's writes collect in a local Plan and are merged into the batch plan and into stored
// only after every update passed. A refused client therefore leaves nothing behind, and false is
// returned.
bool PendingUpdateWriter::PlanClient(CLIENTUPDATES& client, StoredRows& stored, Plan& plan) {
  Plan own;
  // What this client writes, newest last: the rows it adds or reschedules,
  // and its new rows per client.
  std::vector<std::pair<Key, Schedule>> written;
  std::map<std::wstring, std::int32_t> added;
  std::int32_t index = 0;
  for (const tag_UPDATEINFO& update : client.UPDATES) {
    Key key{Fold(update.CLMACADD), Fold(update.SWPKGNAM)};
    const Schedule* current = nullptr;
    // Searched newest first. A second update of the same key in one client therefore reschedules
    // what the first planned, and its audit text shows the first update's schedule. Because
    // Execute runs every insert before any reschedule, the UPDATE finds the new row.
    for (auto row = written.rbegin(); row != written.rend() && current == nullptr; ++row) {
      if (row->first == key) current = &row->second;
    }
    if (current == nullptr) {
      const auto row = stored.rows.find(key);
      if (row != stored.rows.end()) current = &row->second;
    }
    const std::wstring newSchedule = ScheduleText(TypeOf(update), update.SCHDATETIME);
    if (current != nullptr) {
      std::wstring refusal;
      if (!current->readable) {
        refusal = kOpenFailure;
      } else {
        // The right is asked only when an existing row would change; new rows need none.
        MayReschedule(refusal);
      }
      if (!refusal.empty()) {
        Refuse(client, index, std::move(refusal));
        return false;
      }
      own.reschedules.push_back(&update);
      own.audit.push_back(
          {kLogModUpd,
           {FormatServerString(kRescheduledUpdate, StoredScheduleText(current->typeWord, current->scheduled),
                               newSchedule),
            update.CLMACADD, update.SWPKGNAM}});
    } else {
      // The new update comes after every update the client already has.
      const std::int32_t order = stored.counts[key.mac] + ++added[key.mac];
      own.inserts.push_back({&update, order});
      own.audit.push_back(
          {kLogSchedUpd, {std::wstring(LoadServerString(kScheduledUpdate)), update.CLMACADD, update.SWPKGNAM}});
    }
    // Records the schedule this update leaves behind, for later updates of the same key.
    written.emplace_back(std::move(key), Schedule{std::wstring(WordOf(update)), DueTime(update, now_)});
    ++index;
  }
  // Reached only when every update passed.
  for (auto& [key, schedule] : written) stored.rows[key] = std::move(schedule);
  for (const auto& [mac, count] : added) stored.counts[mac] += count;
  plan.inserts.insert(plan.inserts.end(), own.inserts.begin(), own.inserts.end());
  plan.reschedules.insert(plan.reschedules.end(), own.reschedules.begin(), own.reschedules.end());
  plan.audit.insert(plan.audit.end(), std::make_move_iterator(own.audit.begin()),
                    std::make_move_iterator(own.audit.end()));
  client.SCHEDULED = TRUE;
  return true;
}

void PendingUpdateWriter::Execute(const Plan& plan) {
  const std::optional<odbc::Timestamp> now = now_.to_sql();
  const odbc::Engine engine = db_->GetConnection().engine();
  // For example, if max_rows gives 100 and the plan has 250 inserts, three statements run, with
  // 100, 100 and 50 rows.
  const std::size_t rowsPerInsert = odbc::ValueRows::max_rows(engine, kInsertedKinds.size());
  for (std::size_t first = 0; first < plan.inserts.size(); first += rowsPerInsert) {
    const std::size_t count = std::min(rowsPerInsert, plan.inserts.size() - first);
    odbc::ValueRows inserted(engine, kInsertedKinds);
    for (std::size_t i = first; i < first + count; ++i) {
      const tag_UPDATEINFO& update = *plan.inserts[i].update;
      inserted.add({update.CLMACADD, update.SWPKGNAM, WordOf(update), DueTime(update, now_).to_sql(), update.MAXPOST,
                    plan.inserts[i].order});
    }
    // The shared values follow the ? marks before FROM in order: CRTDATETIME, LCDATETIME, CRTUSER,
    // LCUSER, STATUS, ERRDESC. append_parameters then adds the parameters of the row source that
    // follows FROM.
    std::vector<odbc::Value> values{now, now, user_, user_, kPendingStatus, kPendingErrorText};
    inserted.append_parameters(values);
    db_->ExecuteSQL(std::wstring(kInsert) + inserted.source() + L" AS v", values);
  }
  for (const tag_UPDATEINFO* update : plan.reschedules) {
    // Parameters follow the marks of kReschedule; SUSPENDTILL is set to now like LCDATETIME.
    const std::int64_t changed = db_->ExecuteSQL(
        kReschedule, {now, now, user_, kPendingStatus, WordOf(*update), DueTime(*update, now_).to_sql(),
                      update->MAXPOST, kPendingErrorText, update->CLMACADD, update->SWPKGNAM});
    // The row was read a moment ago; another change took it meanwhile. The
    // client's updates are written again on their own, from what is stored then.
    if (changed == 0) {
      // Thrown as an odbc::Error, it leaves Execute the same way a database failure would.
      throw odbc::Error("23000", tolmira::text::format(L"The pending update of %s for %s changed while it was written",
                                                       update->SWPKGNAM, update->CLMACADD));
    }
  }
  WriteAuditRows(server_, db_, plan.audit);
}

// The right is asked once per writer and the refusal text is cached, empty when allowed, so every
// later client gets the same answer without another query. The server's last-error text is saved
// and restored around the check.
bool PendingUpdateWriter::MayReschedule(std::wstring& refusal) {
  if (!rescheduleRefusal_) {
    // The right's refusal is this client's, not the batch's last error.
    const std::wstring lastError = *server_.GetLastErrorText();
    rescheduleRefusal_ = MayModifyPendingUpdates(server_, db_, user_) ? std::wstring() : *server_.GetLastErrorText();
    server_.SetLastErrorText(lastError);
  }
  refusal = *rescheduleRefusal_;
  return refusal.empty();
}

// Keys are folded by the connection's rule, so two spellings compare equal here exactly when the
// connection folds them to the same key.
std::wstring PendingUpdateWriter::Fold(const std::wstring& text) const {
  return odbc::folded_key(db_->GetConnection(), text);
}
