// tolmira-bench-client-list: the client list of a view as the console asks
// the database server for it (GetClientList of the current user's view with
// no level chosen: every client, sorted by name), and the bare query on the
// same database through the same ODBC driver without the server (SELECT *
// FROM CLIENTS ORDER BY CLNAME, every cell read as text and kept), which
// tells the server's own share. FIRST names the side whose first listing the
// program times (what the console's first expansion of a session pays: the
// statements are prepared, the process's memory is new), then PAIRS pairs of
// warm ones, ours first. A first listing is timed in a process of its own:
// the second side's first listing in the same process would find the memory
// the first one grew and freed, and look cheaper than it is. Prints the
// milliseconds of each run:
//
//   first T
//   ours T1 T2 ...
//   odbc T1 T2 ...
//
//   tolmira-bench-client-list PAIRS ours|odbc sqlite FILE
//   tolmira-bench-client-list PAIRS ours|odbc postgresql HOST:PORT/DATABASE USER PASSWORD
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/dbserver/server_session.h"
#include "bench/lib/stopwatch.h"
#include "platform/odbc/connection.h"
#include "platform/odbc/statement/statement.h"

namespace odbc = tolmira::odbc;

namespace {

using Row = std::vector<std::optional<std::wstring>>;

// The bare query's rows.
std::vector<Row> BareClientList(odbc::Connection& connection) {
  odbc::Statement query(connection, L"SELECT * FROM CLIENTS ORDER BY CLNAME");
  query.execute();
  std::vector<Row> rows;
  while (query.fetch()) {
    Row& row = rows.emplace_back();
    row.reserve(query.column_count());
    for (std::size_t column = 1; column <= query.column_count(); ++column) row.push_back(query.get_text(column));
  }
  return rows;
}

void PrintRuns(const char* side, const std::vector<double>& milliseconds) {
  std::printf("%s", side);
  for (const double run : milliseconds) std::printf(" %.2f", run);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::atoi(argv[1]) : 0;
  const std::string first = argc > 2 ? argv[2] : "";
  std::optional<BenchDatabase> database = ParseBenchDatabase(argc, argv, 3);
  if (pairs < 1 || (first != "ours" && first != "odbc") || !database) {
    std::fprintf(stderr, "usage: %s PAIRS ours|odbc %s\n", argv[0], kBenchDatabaseUsage);
    return 2;
  }
  try {
    odbc::Connection bare(database->connection_string);
    ServerSession session(std::move(*database));

    std::size_t listed = 0;
    const double firstListing = first == "ours"
                                    ? ElapsedMilliseconds([&] { listed = session.ListClients().size(); })
                                    : ElapsedMilliseconds([&] { listed = BareClientList(bare).size(); });
    if (listed == 0) throw std::runtime_error("the first listing is empty");
    PrintRuns("first", {firstListing});

    std::vector<double> ours, odbc;
    for (int pair = 0; pair < pairs; ++pair) {
      std::size_t clients = 0;
      std::size_t bareClients = 0;
      ours.push_back(ElapsedMilliseconds([&] { clients = session.ListClients().size(); }));
      odbc.push_back(ElapsedMilliseconds([&] { bareClients = BareClientList(bare).size(); }));
      if (bareClients != clients) throw std::runtime_error("the two lists differ in length");
    }
    PrintRuns("ours", ours);
    PrintRuns("odbc", odbc);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
    return 1;
  }
  return 0;
}
