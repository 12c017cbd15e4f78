// distribution_kill_child: the distribution wizard's scheduling on its own,
// for the test that kills it at random moments: the database server made
// through COM (registered under $TOLMIRA_ROOT) as the console makes it, the
// session of USER, and CLIENTS clients (MACs 0B0000000000 and on) each
// given the package Writer and then the category package ICALab, to be
// updated now, sent through UpdateBatch a batch of PER_BATCH clients after
// the other, as the Create step sends them (a smaller batch than the Create
// step's keeps the test short under the sanitizers). It writes "started" once the session is
// open and "batch N" (from 0) after each batch the server took; a batch the
// server refused ends it with status 1.
//
//   distribution_kill_child CLIENTS PER_BATCH USER sqlite FILE
//   distribution_kill_child CLIENTS PER_BATCH USER postgresql HOST:PORT/DATABASE DBUSER PASSWORD
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <string>
#include <vector>

#include "console/distribution/DistributionIds.h"
#include "console/distribution/create/UpdateBatch.h"
#include "platform/com/activation/activation.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/format.h"
#include "platform/text/text.h"

using quillane::distribution::NewUpdate;
using quillane::distribution::UpdateBatch;
using tolmira::text::copy_bounded;
using tolmira::text::widen;

namespace {

int Fail(IDatabaseComponent& server, const char* what) {
  std::fprintf(stderr, "distribution_kill_child: %s: %s\n", what,
               tolmira::text::narrow(*server.GetLastErrorText()).c_str());
  return 1;
}

bool ParseDatabase(const std::vector<std::string>& arguments, DBCONNECTINFO& record) {
  if (arguments.size() == 2 && arguments[0] == "sqlite") {
    record.nDatabaseType = DBCONNECT_SQLITE;
    copy_bounded(record.szServer, std::wstring_view(widen(arguments[1])));
    return true;
  }
  if (arguments.size() == 4 && arguments[0] == "postgresql") {
    record.nDatabaseType = DBCONNECT_POSTGRESQL;
    copy_bounded(record.szServer, std::wstring_view(widen(arguments[1])));
    copy_bounded(record.szUser, std::wstring_view(widen(arguments[2])));
    copy_bounded(record.szPassword, std::wstring_view(widen(arguments[3])));
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const int clients = argc > 1 ? std::atoi(argv[1]) : 0;
  const int perBatch = argc > 2 ? std::atoi(argv[2]) : 0;
  DBCONNECTINFO record;
  if (clients < 1 || perBatch < 1 || argc < 4 ||
      !ParseDatabase(std::vector<std::string>(argv + 4, argv + argc), record)) {
    std::fprintf(stderr,
                 "usage: %s CLIENTS PER_BATCH USER sqlite FILE | postgresql HOST:PORT/DATABASE DBUSER PASSWORD\n",
                 argv[0]);
    return 2;
  }
  void* object = nullptr;
  if (CoCreateInstance(CLSID_Component, nullptr, CLSCTX_INPROC_SERVER, IID_IDatabaseComponent, &object) != S_OK) {
    std::fprintf(stderr, "distribution_kill_child: the database server is not registered\n");
    return 1;
  }
  IDatabaseComponent& server = *static_cast<IDatabaseComponent*>(object);
  DbConnection* db = server.OpenDatabase(&record);
  if (db == nullptr) return Fail(server, "OpenDatabase");
  const std::wstring user = widen(argv[3]);
  if (!server.InitUserSession(db, &record, &user)) return Fail(server, "InitUserSession");
  std::printf("started\n");
  std::fflush(stdout);

  UpdateBatch batch(static_cast<std::size_t>(perBatch));
  int sent = 0;
  for (int client = 0; client < clients; ++client) {
    const std::wstring mac = tolmira::text::format(L"0B%010X", client);
    std::list<tag_UPDATEINFO> updates;
    for (const wchar_t* package : {L"Writer", L"ICALab"}) {
      updates.push_back(NewUpdate(mac, package, quillane::distribution::kWhenNow, {}));
    }
    batch.Add(std::move(updates));
    if (!batch.Full() && client + 1 < clients) continue;
    if (!batch.Send(server, db)) return Fail(server, "SetPendingUpdateBatch");
    for (const CLIENTUPDATES& outcome : batch.Clients()) {
      if (outcome.SCHEDULED) continue;
      std::fprintf(stderr, "distribution_kill_child: a client refused: %s\n",
                   tolmira::text::narrow(outcome.ERRTEXT).c_str());
      return 1;
    }
    std::printf("batch %d\n", sent++);
    std::fflush(stdout);
    batch.Clear();
  }
  server.CloseDatabase(db);
  server.Release();
  return 0;
}
