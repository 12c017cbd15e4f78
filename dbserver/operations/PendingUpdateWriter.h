#pragma once
// Writing pending updates: the updates of a batch of clients, each client's
// together or not at all, in one transaction (SetPendingUpdate writes a
// batch of one client with one update).
//
// An update whose client and package have no row yet becomes a new row
// after the client's others; one that has a row reschedules it, which needs
// the right to modify updates. Each written update gets its audit row.
// However many clients a batch holds, it costs a few statements: one read of
// their stored rows, inserts of many rows each, one statement per
// rescheduled row and the audit rows. When the database refuses a row
// (a constraint, a trigger, a value), the batch is written again one client
// at a time (platform/odbc/batch.h), so that only the client of that row is
// refused: at its first update, since the database does not say which.
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "dbserver/operations/Records.h"
#include "platform/time/datetime.h"

class CDatabaseIF;
class DbConnection;

class PendingUpdateWriter {
 public:
  PendingUpdateWriter(CDatabaseIF& server, DbConnection* db, std::wstring user);

  // Writes the clients' updates; each entry gets its outcome. Throws
  // odbc::Error when the batch as a whole could not be written (its stored
  // rows could not be read, the connection or a lock failed): nothing of it
  // stands then.
  void Write(std::list<CLIENTUPDATES>& clients);

  struct StoredRows;
  struct Plan;

 private:
  // The entries whose every update can become a pending update; the others
  // are refused at their first update that cannot.
  std::vector<CLIENTUPDATES*> Checked(std::list<CLIENTUPDATES>& clients);
  // Reads, plans and writes the clients' updates with as few statements as
  // it can; throws odbc::Error.
  void WriteTogether(const std::vector<CLIENTUPDATES*>& clients);
  // Their stored rows; a read that fails throws "Error opening the pending
  // recordset".
  StoredRows ReadStored(const std::vector<CLIENTUPDATES*>& clients);
  // Plans one client's updates onto `plan`: false, with the client refused,
  // when one of them may not be written.
  bool PlanClient(CLIENTUPDATES& client, StoredRows& stored, Plan& plan);
  void Execute(const Plan& plan);
  // Whether the current user may reschedule; otherwise the refusal.
  bool MayReschedule(std::wstring& refusal);
  // The key of a row as the database compares texts.
  std::wstring Fold(const std::wstring& text) const;

  CDatabaseIF& server_;
  DbConnection* db_;
  std::wstring user_;
  tolmira::time::DateTime now_;
  // The answer to MayReschedule, once asked: empty when allowed.
  std::optional<std::wstring> rescheduleRefusal_;
};
