// tolmira-bench-distribution: a package's distribution to every client of
// the view, as the distribution wizard's Create step schedules it: one
// SetPendingUpdate per client (the package alone, to be updated now),
// through the database server. Before each run the package's rows leave
// PENDING (untimed); after it, every client must have the package's row in
// PENDING with the status PENDING. Prints the seconds of each run:
//
//   ours T1 T2 ...
//
//   tolmira-bench-distribution RUNS PACKAGE sqlite FILE
//   tolmira-bench-distribution RUNS PACKAGE postgresql HOST:PORT/DATABASE USER PASSWORD
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <list>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/dbserver/server_session.h"
#include "bench/lib/stopwatch.h"
#include "platform/odbc/connection.h"
#include "platform/text/text.h"

namespace odbc = tolmira::odbc;

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 0;
  std::optional<BenchDatabase> database = ParseBenchDatabase(argc, argv, 3);
  if (runs < 1 || !database) {
    std::fprintf(stderr, "usage: %s RUNS PACKAGE %s\n", argv[0], kBenchDatabaseUsage);
    return 2;
  }
  const std::wstring package = tolmira::text::widen(argv[2]);
  try {
    odbc::Connection bare(database->connection_string);
    ServerSession session(std::move(*database));
    // The wizard's clients: the selection it was started on.
    const std::list<CLIENTINFO> clients = session.ListClients();

    std::printf("ours");
    for (int run = 0; run < runs; ++run) {
      bare.execute(L"DELETE FROM PENDING WHERE SWPKGNAM = ?", {package});
      const double milliseconds = ElapsedMilliseconds([&] {
        for (const CLIENTINFO& client : clients) {
          tag_UPDATEINFO update;
          update.CLMACADD = client.CLMACADD;
          update.SWPKGNAM = package;
          update.UPDTYPE = UPDATE_DEMAND;
          if (!session.server().SetPendingUpdate(session.db(), &update)) session.Fail("SetPendingUpdate");
        }
      });
      const std::optional<std::int64_t> pending = bare.query_int64(
          L"SELECT COUNT(*) FROM PENDING WHERE SWPKGNAM = ? AND STATUS = 'PENDING'", {package});
      if (pending != static_cast<std::int64_t>(clients.size())) {
        throw std::runtime_error("not every client's update is in PENDING");
      }
      std::printf(" %.2f", milliseconds / 1000);
    }
    std::printf("\n");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
    return 1;
  }
  return 0;
}
