// tolmira-bench-distribution: a package's distribution to the first CLIENTS
// clients of the view, the package alone for each client, to be updated
// now, sent through the database server
//   batched     a batch of clients at a time (UpdateBatch, the distribution
//               wizard's Create step's own: one transaction a batch);
//   per-client  one SetPendingUpdate per client (one transaction each), as
//               the Create step sent them before it sent batches.
// Before each run the package's rows leave PENDING (untimed); after it,
// every one of the clients must have the package's row in PENDING with the
// status PENDING. Prints the milliseconds of each run:
//
//   ours T1 T2 ...
//
//   tolmira-bench-distribution RUNS CLIENTS batched|per-client PACKAGE sqlite FILE
//   tolmira-bench-distribution RUNS CLIENTS batched|per-client PACKAGE postgresql HOST:PORT/DATABASE USER PASSWORD
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <list>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/dbserver/server_session.h"
#include "bench/lib/stopwatch.h"
#include "console/distribution/DistributionIds.h"
#include "console/distribution/create/UpdateBatch.h"
#include "platform/odbc/connection.h"
#include "platform/text/text.h"

namespace odbc = tolmira::odbc;
using quillane::distribution::NewUpdate;
using quillane::distribution::UpdateBatch;

namespace {

void SendBatched(ServerSession& session, const std::list<CLIENTINFO>& clients, const std::wstring& package) {
  UpdateBatch batch;
  std::size_t sent = 0;
  for (const CLIENTINFO& client : clients) {
    batch.Add({NewUpdate(client.CLMACADD, package, quillane::distribution::kWhenNow, {})});
    ++sent;
    if (!batch.Full() && sent < clients.size()) continue;
    if (!batch.Send(session.server(), session.db())) session.Fail("SetPendingUpdateBatch");
    batch.Clear();
  }
}

void SendPerClient(ServerSession& session, const std::list<CLIENTINFO>& clients, const std::wstring& package) {
  for (const CLIENTINFO& client : clients) {
    tag_UPDATEINFO update = NewUpdate(client.CLMACADD, package, quillane::distribution::kWhenNow, {});
    if (!session.server().SetPendingUpdate(session.db(), &update)) session.Fail("SetPendingUpdate");
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 0;
  const int count = argc > 2 ? std::atoi(argv[2]) : 0;
  const std::string mode = argc > 3 ? argv[3] : "";
  std::optional<BenchDatabase> database = ParseBenchDatabase(argc, argv, 5);
  if (runs < 1 || count < 1 || (mode != "batched" && mode != "per-client") || !database) {
    std::fprintf(stderr, "usage: %s RUNS CLIENTS batched|per-client PACKAGE %s\n", argv[0], kBenchDatabaseUsage);
    return 2;
  }
  const std::wstring package = tolmira::text::widen(argv[4]);
  const auto send = mode == "batched" ? SendBatched : SendPerClient;
  try {
    odbc::Connection bare(database->connection_string);
    ServerSession session(std::move(*database));
    // The wizard's clients: the selection it was started on.
    const std::list<CLIENTINFO>& listed = session.ListClients();
    if (listed.size() < static_cast<std::size_t>(count)) throw std::runtime_error("fewer clients than asked for");
    const std::list<CLIENTINFO> clients(listed.begin(), std::next(listed.begin(), count));

    std::printf("ours");
    for (int run = 0; run < runs; ++run) {
      bare.execute(L"DELETE FROM PENDING WHERE SWPKGNAM = ?", {package});
      const double milliseconds = ElapsedMilliseconds([&] { send(session, clients, package); });
      const std::optional<std::int64_t> pending = bare.query_int64(
          L"SELECT COUNT(*) FROM PENDING WHERE SWPKGNAM = ? AND STATUS = 'PENDING'", {package});
      if (pending != static_cast<std::int64_t>(clients.size())) {
        throw std::runtime_error("not every client's update is in PENDING");
      }
      std::printf(" %.1f", milliseconds);
    }
    std::printf("\n");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
    return 1;
  }
  return 0;
}
