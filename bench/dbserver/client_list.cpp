// tolmira-bench-client-list: the client list of a view as the console asks
// the database server for it (GetClientList of the current user's view with
// no level chosen: every client, sorted by name). The first listing of the
// process (what the console's first expansion of a session pays: the
// statements are prepared, the process's memory is new), then RUNS warm
// ones. Prints the milliseconds of each:
//
//   first T
//   warm T1 T2 ...
//
//   tolmira-bench-client-list RUNS sqlite FILE
//   tolmira-bench-client-list RUNS postgresql HOST:PORT/DATABASE USER PASSWORD
//
// Its peer is tolmira-bench-odbc-client-list, the same query in a plain
// ODBC program.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <stdexcept>

#include "bench/dbserver/server_session.h"
#include "bench/lib/stopwatch.h"

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 0;
  std::optional<BenchDatabase> database = ParseBenchDatabase(argc, argv, 2);
  if (runs < 1 || !database) {
    std::fprintf(stderr, "usage: %s RUNS %s\n", argv[0], kBenchDatabaseUsage);
    return 2;
  }
  try {
    ServerSession session(std::move(*database));
    std::size_t listed = 0;
    const double first = ElapsedMilliseconds([&] { listed = session.ListClients().size(); });
    if (listed == 0) throw std::runtime_error("the first listing is empty");
    std::printf("first %.2f\nwarm", first);
    for (int run = 0; run < runs; ++run) {
      std::printf(" %.2f", ElapsedMilliseconds([&] { listed = session.ListClients().size(); }));
    }
    std::printf("\n");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
    return 1;
  }
  return 0;
}
