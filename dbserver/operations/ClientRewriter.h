#pragma once
// Rewriting clients' rows from their records, as the console moves clients
// between groups and renames a group: every column of the record but the
// key, CLIENTID and the licence, LASTDATETIME stamped now, and an audit row
// per record ("Moved client ... from group ... to group ...") while the
// group category is on.
//
// However many records a list holds, it costs a few statements in the
// transaction open on the connection: one read of the clients' stored rows
// (two hundred and fifty a read), updates of twenty-five rows each and the
// audit rows.
// The records are checked first, in their order, against what is stored and
// what the records before them write (the same client twice: the second
// moves it from where the first put it): the first one that names an
// unknown client or changes OS or IMAGE refuses the list before anything is
// written.
#include <list>
#include <map>
#include <string>
#include <vector>

#include "dbserver/operations/AuditRow.h"
#include "dbserver/operations/Records.h"
#include "platform/base/win_types.h"

class CDatabaseIF;
class DbConnection;

class ClientRewriter {
 public:
  ClientRewriter(CDatabaseIF& server, DbConnection* db);

  // TRUE when every record was written. FALSE, with the refusal or the
  // failed read as the last-error text, when a record was refused or the
  // stored rows could not be read: nothing was written then. Throws
  // odbc::Error when an update fails.
  BOOL Write(const std::list<CLIENTINFO>& clients);

  // What a record is checked against: a client's row as stored, and as the
  // records before it in the list leave it.
  struct StoredClient {
    std::wstring key;  // CLMACADD as stored
    std::wstring os;
    std::wstring image;
    std::wstring group1;
    std::wstring group2;
    std::wstring group3;
  };
  using StoredClients = std::map<std::wstring, StoredClient>;

 private:
  // The stored rows of the records' clients, by folded key; false when they
  // could not be read.
  bool ReadStored(const std::list<CLIENTINFO>& clients, StoredClients& stored);
  // Checks each record in order and collects its audit row and the last
  // record of each client, which the updates write; false at the first
  // record refused.
  bool Plan(const std::list<CLIENTINFO>& clients, StoredClients& stored,
            std::map<std::wstring, const CLIENTINFO*>& written, std::vector<CategorizedAuditEntry>& audit);
  void Update(const std::vector<std::pair<std::wstring, const CLIENTINFO*>>& rows);

  CDatabaseIF& server_;
  DbConnection* db_;
};
