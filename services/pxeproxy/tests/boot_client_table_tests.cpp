// The boot decisions the proxy takes from its table of the clients' boot
// states, against the database's own decisions, on both engines: for each
// state of a client's rows and status files the proxy's answer, and what it
// leaves in the database and the files, are the database's; and a change
// made through the database server between two requests shows in the answer
// to the second.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dbserver/operations/DatabaseIF.h"
#include "dbserver/recordset/DbConnection.h"
#include "platform/odbc/statement/statement.h"
#include "services/pxeproxy/boot_client_watch.h"
#include "services/pxeproxy/client_boot_mode.h"
#include "services/pxeproxy/tests/proxy_db_fixture.h"

namespace {

using pending_test::PendingRow;
using Clock = BootClientWatch::Clock;

constexpr const wchar_t* kMac = L"0010A412ABCD";
constexpr auto kWait = std::chrono::seconds(30);

// The database server as the console drives it, with a current user who
// may do everything.
class ConsoleServer : public CDatabaseIF {
 public:
  explicit ConsoleServer(const std::wstring& user) { m_strCurrentUser = user; }
};

// What one decision gives and leaves behind.
struct Outcome {
  int mode = 0;
  std::wstring bootName;
  std::vector<std::wstring> pending;         // "package type status" of the client's rows
  std::map<std::string, std::string> files;  // the status files and their text
  std::int64_t logRows = 0;
  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& outcome, std::ostream* out) {
  *out << "mode " << outcome.mode << " '" << tolmira::text::narrow(outcome.bootName) << "', rows [";
  for (const auto& row : outcome.pending) *out << tolmira::text::narrow(row) << "; ";
  *out << "], files [";
  for (const auto& [name, text] : outcome.files) *out << name << "=" << text << "; ";
  *out << "], " << outcome.logRows << " log rows";
}

class BootClientTable : public ProxyDbTest {
 protected:
  void SetUp() override {
    ProxyDbTest::SetUp();
    if (HasFatalFailure()) return;
    InsertRow(L"PERMISS", {{L"USERID", std::wstring(L"admin")}, {L"ADMIN", std::int32_t{1}}});
    proxy_ = std::make_unique<ProxyDatabase>(DbIni());
    watch_ = std::make_unique<BootClientWatch>(*proxy_, L"test-host");
    ASSERT_TRUE(watch_->WaitFirstReading(kWait)) << "the table could not be read";
  }
  void TearDown() override {
    watch_.reset();
    lookups_.Close();
    proxy_.reset();
    ProxyDbTest::TearDown();
  }

  // The proxy's decision for a request that arrives now.
  int DecideAsTheProxy(std::wstring& bootName) {
    const Clock::time_point arrival = Clock::now();
    EXPECT_TRUE(watch_->AwaitLookAfter(arrival, arrival + kWait)) << "the table is not current";
    return DecideAsTheProxyWith(&watch_->clients(), bootName);
  }
  // On the table when it can decide, else on the proxy's own handle, where
  // a client the table holds is known to be there.
  int DecideAsTheProxyWith(const BootClients* table, std::wstring& bootName) {
    const MacKey key = *MacKeyOfText(kMac);
    if (const auto mode = DecideClientBootOnTable(table, key)) return *mode;
    const bool known = table && table->Find(key) != BootClients::State::unknown;
    return proxy_->MACHasPendingPXE(lookups_, kMac, known ? ClientCheck::knownToTable : ClientCheck::readRow,
                                    bootName);
  }
  // The database's decision, with no table.
  int DecideOnTheDatabase(std::wstring& bootName) {
    ProxyDatabase database(DbIni());
    return database.MACHasPendingPXE(kMac, bootName);
  }
  BootClients::State TableState() { return watch_->clients().Find(*MacKeyOfText(kMac)); }

  Outcome OutcomeOf(int mode, std::wstring bootName) {
    Outcome outcome;
    outcome.mode = mode;
    outcome.bootName = std::move(bootName);
    tolmira::odbc::Statement rows(db(),
                                  L"SELECT SWPKGNAM, UPDTYPE, STATUS FROM PENDING WHERE CLMACADD = ? "
                                  L"ORDER BY SWPKGNAM");
    rows.execute({std::wstring(kMac)});
    while (rows.fetch()) {
      outcome.pending.push_back(rows.get_text(1).value_or(L"") + L" " + rows.get_text(2).value_or(L"") + L" " +
                                rows.get_text(3).value_or(L""));
    }
    for (const auto& folder : {PxeLogs(), OtherLogs()}) {
      if (!std::filesystem::exists(folder)) continue;
      for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ostringstream text;
        text << std::ifstream(entry.path(), std::ios::binary).rdbuf();
        outcome.files[entry.path().parent_path().parent_path().filename().string() + "/" +
                      entry.path().filename().string()] = text.str();
      }
    }
    outcome.logRows = db().query_int64(L"SELECT COUNT(*) FROM LOG").value_or(-1);
    return outcome;
  }

  // The client's rows, its status files, the log and the repositories as a
  // fresh test database has them.
  void Clear() {
    for (const wchar_t* table : {L"PENDING", L"CLIENTS", L"CLSWPKGS", L"LOG", L"SUBNET"}) {
      db().execute(std::wstring(L"DELETE FROM ") + table);
    }
    db().execute(L"DELETE FROM SWREPS WHERE SWREPNAME <> 'MASTER'");
    std::filesystem::remove_all(PxeLogs());
    std::filesystem::remove_all(OtherLogs());
    std::filesystem::create_directories(PxeLogs());
    std::filesystem::create_directories(OtherLogs());
  }

  void AddImage(const std::wstring& type) {
    AddPending(PendingRow{.mac = kMac, .package = L"Image 1", .type = type, .category = L"Images"});
  }
  static void Write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
  }
  // The repository "Other" (\\Server\Other) for the client's subnet.
  void MoveClientToOtherRepository() {
    InsertRow(L"SWREPS", {{L"SWREPNAME", std::wstring(L"Other")}, {L"SWREPPATH", std::wstring(L"\\\\Server\\Other")}});
    const std::int64_t other = db().query_int64(L"SELECT SWREPID FROM SWREPS WHERE SWREPNAME = 'Other'").value_or(0);
    InsertRow(L"SUBNET", {{L"SUBNET", std::wstring(L"10.1.0.0")}, {L"SWREPID", static_cast<std::int32_t>(other)}});
    db().execute(L"UPDATE CLIENTS SET SUBNET = '10.1.0.0' WHERE CLMACADD = ?", {std::wstring(kMac)});
  }
  std::filesystem::path OtherLogs() const { return Root().path() / "net" / "Server" / "Other" / "pxelogs"; }

  std::unique_ptr<DbConnection> ServerConnection() {
    auto connection = std::make_unique<DbConnection>();
    connection->OpenEx(database().connection_string());
    return connection;
  }

  std::unique_ptr<ProxyDatabase> proxy_;
  std::unique_ptr<BootClientWatch> watch_;
  LookupConnection lookups_;
};

TEST_P(BootClientTable, EachStateOfAClientGetsTheDatabasesAnswer) {
  struct RowState {
    const char* name;
    std::function<void()> make;
    int mode;
    BootClients::State table;
  };
  const RowState states[] = {
      {"unknown client", [] {}, kClientUnknown, BootClients::State::unknown},
      {"image boot of a client that is not known",
       [&] {
         AddImage(L"BOOT");
         db().execute(L"DELETE FROM CLIENTS");
       },
       kClientUnknown, BootClients::State::unknown},
      {"known, no pending update",
       [&] {
         InsertRow(L"CLIENTS", {{L"CLMACADD", std::wstring(L"0010a412abcd")}});
       },
       kBootLocal, BootClients::State::local},
      {"known, script updates only",
       [&] {
         AddPending(PendingRow{.mac = kMac, .package = L"Editor", .type = L"DEMAND"});
         AddPending(PendingRow{.mac = kMac, .package = L"Viewer"});
       },
       kBootLocal, BootClients::State::local},
      {"BOOT row", [&] { AddImage(L"BOOT"); }, kBootImage, BootClients::State::image},
      {"LOGIN row", [&] { AddImage(L"LOGIN"); }, kBootImage, BootClients::State::image},
      {"LOGIN and BOOT rows",
       [&] {
         AddImage(L"LOGIN");
         AddPending(PendingRow{.mac = kMac, .package = L"Image 2", .type = L"BOOT", .category = L"Images"});
       },
       kBootImage, BootClients::State::image},
      {"image finished: success",
       [&] {
         AddImage(L"BOOT");
         InsertRow(L"CLSWPKGS", {{L"CLMACADD", std::wstring(kMac)}, {L"SWPKGNAM", std::wstring(L"Old")}});
         Write(PxeLogs() / "A412ABCD.pnd", "[attempts]\r\nremaining=12\r\n");
         Write(PxeLogs() / "A412ABCD.log", "[LOG]\r\nstatus=SUCCESS\r\n");
       },
       kBootLocal, BootClients::State::image},
      {"image finished: failure",
       [&] {
         AddImage(L"BOOT");
         Write(PxeLogs() / "A412ABCD.pnd", "[attempts]\r\nremaining=12\r\n");
         Write(PxeLogs() / "A412ABCD.log", "[LOG]\r\nstatus=disk full\r\n");
       },
       kBootLocal, BootClients::State::image},
      {"attempts counted down",
       [&] {
         AddImage(L"BOOT");
         Write(PxeLogs() / "A412ABCD.pnd", "[attempts]\r\nremaining=7\r\n");
       },
       kBootImage, BootClients::State::image},
      {"attempt counter exhausted",
       [&] {
         AddImage(L"BOOT");
         Write(PxeLogs() / "A412ABCD.pnd", "[attempts]\r\nremaining=1\r\n");
       },
       kBootLocal, BootClients::State::image},
      {"BOOT row beside an update in error",
       [&] {
         AddImage(L"BOOT");
         AddPending(PendingRow{.mac = kMac, .package = L"Editor", .status = L"ERROR"});
       },
       kBootLocal, BootClients::State::image},
      {"repository changed",
       [&] {
         AddImage(L"LOGIN");
         MoveClientToOtherRepository();
       },
       kBootImage, BootClients::State::image},
  };
  for (const RowState& state : states) {
    SCOPED_TRACE(state.name);
    Clear();
    state.make();
    std::wstring bootName;
    const int databaseMode = DecideOnTheDatabase(bootName);
    const Outcome database = OutcomeOf(databaseMode, bootName);

    Clear();
    state.make();
    bootName.clear();
    const int proxyMode = DecideAsTheProxy(bootName);
    EXPECT_EQ(TableState(), state.table);
    EXPECT_EQ(OutcomeOf(proxyMode, bootName), database);
    EXPECT_EQ(databaseMode, state.mode);
  }
}

// Through the database server the console books an image boot, takes it
// back, deletes the client and, once it is found again, books an update at
// its next boot; an administrator moves the master repository: each change
// shows in the answer to the next request.
TEST_P(BootClientTable, AChangeThroughTheDatabaseServerShowsInTheNextAnswer) {
  InsertRow(L"CLIENTS", {{L"CLMACADD", std::wstring(kMac)}});
  InsertRow(L"SWPKGS", {{L"SWPKGNAM", std::wstring(L"Image 1")}, {L"SWPKGCAT", std::wstring(L"Images")}});
  const auto connection = ServerConnection();
  ConsoleServer server(L"admin");
  const auto book = [&](int type) {
    tag_UPDATEINFO update;
    update.CLMACADD = kMac;
    update.SWPKGNAM = L"Image 1";
    update.UPDTYPE = type;
    ASSERT_TRUE(server.SetPendingUpdate(connection.get(), &update))
        << tolmira::text::narrow(*server.GetLastErrorText());
  };
  std::wstring bootName;
  EXPECT_EQ(DecideAsTheProxy(bootName), kBootLocal);

  book(UPDATE_BOOT);
  EXPECT_EQ(DecideAsTheProxy(bootName), kBootImage);
  EXPECT_TRUE(std::filesystem::exists(PxeLogs() / "A412ABCD.pnd"));

  tag_UPDATEINFO booked;
  booked.CLMACADD = kMac;
  booked.SWPKGNAM = L"Image 1";
  ASSERT_TRUE(server.DeletePendingUpdate(connection.get(), &booked))
      << tolmira::text::narrow(*server.GetLastErrorText());
  EXPECT_EQ(DecideAsTheProxy(bootName), kBootLocal);

  const std::wstring mac = kMac;
  ASSERT_TRUE(server.DeleteClient(connection.get(), &mac)) << tolmira::text::narrow(*server.GetLastErrorText());
  EXPECT_EQ(DecideAsTheProxy(bootName), kClientUnknown);

  // Found again by the discovery, which writes the row itself.
  InsertRow(L"CLIENTS", {{L"CLMACADD", std::wstring(kMac)}});
  EXPECT_EQ(DecideAsTheProxy(bootName), kBootLocal);

  book(UPDATE_LOGIN);
  std::filesystem::remove(PxeLogs() / "A412ABCD.pnd");
  std::filesystem::create_directories(OtherLogs());
  db().execute(L"UPDATE SWREPS SET SWREPPATH = ? WHERE SWREPNAME = 'MASTER'", {std::wstring(L"\\\\Server\\Other")});
  EXPECT_EQ(DecideAsTheProxy(bootName), kBootImage);
  EXPECT_TRUE(std::filesystem::exists(OtherLogs() / "A412ABCD.pnd")) << "the status files follow the repository";
  EXPECT_FALSE(std::filesystem::exists(PxeLogs() / "A412ABCD.pnd"));
}

// Looks are taken at most once a period and shared by the requests that
// came before each began: a change committed right after a look is not
// taken for seen by a request that arrives after it, which waits for the
// next look, and every request arriving together from several threads sees
// it.
TEST_P(BootClientTable, AChangeRightAfterALookShowsToEveryRequestThatCameAfterIt) {
  InsertRow(L"CLIENTS", {{L"CLMACADD", std::wstring(kMac)}});
  InsertRow(L"SWPKGS", {{L"SWPKGNAM", std::wstring(L"Image 1")}, {L"SWPKGCAT", std::wstring(L"Images")}});
  struct Change {
    const char* name;
    std::function<void()> commit;
    BootClients::State seen;
  };
  const Change changes[] = {
      {"a BOOT row booked", [&] { AddImage(L"BOOT"); }, BootClients::State::image},
      {"the BOOT row removed", [&] { db().execute(L"DELETE FROM PENDING"); }, BootClients::State::local},
      {"the client deleted", [&] { db().execute(L"DELETE FROM CLIENTS"); }, BootClients::State::unknown},
      {"the client found again", [&] { InsertRow(L"CLIENTS", {{L"CLMACADD", std::wstring(kMac)}}); },
       BootClients::State::local},
  };
  constexpr int kRequests = 4;
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    const Clock::time_point looked = Clock::now();
    ASSERT_TRUE(watch_->AwaitLookAfter(looked, looked + kWait));
    change.commit();
    const Clock::time_point arrival = Clock::now();
    EXPECT_FALSE(watch_->HoldsChangesBefore(arrival)) << "no look has begun since the change";
    std::vector<BootClients::State> seen(kRequests, BootClients::State::image);
    std::vector<char> current(kRequests, 0);
    {
      std::vector<std::jthread> requests;
      for (int i = 0; i < kRequests; ++i) {
        requests.emplace_back([&, i] {
          const Clock::time_point arrived = Clock::now();
          current[i] = watch_->AwaitLookAfter(arrived, arrived + kWait) ? 1 : 0;
          seen[i] = TableState();
        });
      }
    }
    for (int i = 0; i < kRequests; ++i) {
      EXPECT_TRUE(current[i]) << "request " << i << ": the table is not current";
      EXPECT_EQ(seen[i], change.seen) << "request " << i;
    }
  }
}

// A statement that empties CLIENTS or PENDING as a whole (PostgreSQL's
// TRUNCATE, which no row trigger sees; SQLite has none) shows in the next
// answer as any other change does.
TEST_P(BootClientTable, AnEmptiedTableShowsInTheNextAnswer) {
  const bool postgresql = engine() == tolmira::odbc::Engine::postgresql;
  struct Emptying {
    const wchar_t* table;
    BootClients::State seen;
  };
  const Emptying emptyings[] = {
      {L"PENDING", BootClients::State::local},
      {L"CLIENTS", BootClients::State::unknown},
  };
  for (const Emptying& emptying : emptyings) {
    SCOPED_TRACE(tolmira::text::narrow(emptying.table));
    Clear();
    InsertRow(L"CLIENTS", {{L"CLMACADD", std::wstring(kMac)}});
    AddImage(L"BOOT");
    std::wstring bootName;
    ASSERT_EQ(DecideAsTheProxy(bootName), kBootImage);
    db().execute((postgresql ? L"TRUNCATE " : L"DELETE FROM ") + std::wstring(emptying.table));
    const int mode = DecideAsTheProxy(bootName);
    EXPECT_EQ(TableState(), emptying.seen);
    EXPECT_EQ(mode, emptying.seen == BootClients::State::unknown ? kClientUnknown : kBootLocal);
  }
}

// Two proxies on machines of one name (containers, cloned machines) each
// keep a watch of their own: every change shows to both, whichever looks
// first.
TEST_P(BootClientTable, TwoProxiesOnMachinesOfOneNameEachSeeEveryChange) {
  InsertRow(L"CLIENTS", {{L"CLMACADD", std::wstring(kMac)}});
  const std::unique_ptr<BootClientWatch> watches[] = {std::make_unique<BootClientWatch>(*proxy_, NewWatcherName()),
                                                      std::make_unique<BootClientWatch>(*proxy_, NewWatcherName())};
  for (const auto& watch : watches) ASSERT_TRUE(watch->WaitFirstReading(kWait)) << "the table could not be read";
  EXPECT_NE(watches[0]->watcher(), watches[1]->watcher());
  struct Change {
    const char* name;
    std::function<void()> commit;
    BootClients::State seen;
  };
  const Change changes[] = {
      {"the client deleted", [&] { db().execute(L"DELETE FROM CLIENTS"); }, BootClients::State::unknown},
      {"the client added", [&] { InsertRow(L"CLIENTS", {{L"CLMACADD", std::wstring(kMac)}}); },
       BootClients::State::local},
      {"an image boot booked", [&] { AddImage(L"BOOT"); }, BootClients::State::image},
      {"the image boot taken back", [&] { db().execute(L"DELETE FROM PENDING"); }, BootClients::State::local},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    change.commit();
    for (const auto& watch : watches) {
      const Clock::time_point arrival = Clock::now();
      EXPECT_TRUE(watch->AwaitLookAfter(arrival, arrival + kWait)) << "the table is not current";
      EXPECT_EQ(watch->clients().Find(*MacKeyOfText(kMac)), change.seen) << tolmira::text::narrow(watch->watcher());
    }
  }
}

// A database made before the notes: every request is decided on the
// database, with the same answers.
TEST_P(BootClientTable, ADatabaseWithoutNotesIsAskedForEachRequest) {
  watch_.reset();
  const bool postgresql = engine() == tolmira::odbc::Engine::postgresql;
  for (const wchar_t* trigger : {L"CLIENTS_BOOT_ADDED", L"CLIENTS_BOOT_REMOVED", L"CLIENTS_BOOT_RENAMED",
                                 L"PENDING_BOOT_ADDED", L"PENDING_BOOT_REMOVED", L"PENDING_BOOT_CHANGED"}) {
    const std::wstring table = std::wstring(trigger).substr(0, 7) == L"CLIENTS" ? L"CLIENTS" : L"PENDING";
    db().execute(std::wstring(L"DROP TRIGGER ") + trigger + (postgresql ? L" ON " + table : L""));
  }
  db().execute(L"DROP TABLE BOOTCHANGES");
  db().execute(L"DROP TABLE BOOTWATCHERS");
  BootClientWatch watch(*proxy_, L"test-host");
  EXPECT_FALSE(watch.WaitFirstReading(kWait));
  EXPECT_FALSE(watch.AwaitLookAfter(Clock::now(), Clock::now() + kWait));
  AddImage(L"BOOT");
  std::wstring bootName;
  EXPECT_EQ(DecideAsTheProxyWith(nullptr, bootName), kBootImage);
}

TOLMIRA_DB_TEST_SUITE(BootClientTable);

class BootClientTableAfterRestart : public BootClientTable {};

// The server restarts, ending every session: the next request is still
// decided on the table, which watches again on a new connection, and on the
// lookups' kept handle, which connects again and asks again.
TEST_P(BootClientTableAfterRestart, TheNextRequestIsAnsweredOnNewConnections) {
  InsertRow(L"CLIENTS", {{L"CLMACADD", std::wstring(kMac)}});
  AddImage(L"BOOT");
  std::wstring bootName;
  ASSERT_EQ(DecideAsTheProxy(bootName), kBootImage);
  ASSERT_NE(lookups_.get(), 0);
  const auto ended = db().query_int64(
      L"SELECT CAST(COUNT(pg_terminate_backend(pid, 60000)) AS INTEGER) FROM pg_stat_activity "
      L"WHERE datname = current_database() AND pid <> pg_backend_pid()");
  ASSERT_GE(ended, 2) << "the watch's and the lookups' sessions";
  bootName.clear();
  EXPECT_EQ(DecideAsTheProxy(bootName), kBootImage);
  EXPECT_EQ(bootName, kDefaultBootName);
  EXPECT_EQ(TableState(), BootClients::State::image);
}

// Only PostgreSQL has sessions that a server ends.
TOLMIRA_DB_TEST_SUITE_ON(BootClientTableAfterRestart, tolmira::odbc::Engine::postgresql);

}  // namespace
