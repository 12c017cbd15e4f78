// The proxy's watch of the database end to end, on both engines: the real
// proxy, in a network namespace of its own (reaching the PostgreSQL test
// server through a relay), answers real DISCOVERs while other sessions
// write the database as they may: from snapshots older than the watch,
// with transactions left open, from machines whose clocks differ, and
// while a stop comes.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/service_config_names.h"
#include "platform/net/socket/tcp.h"
#include "platform/odbc/connection.h"
#include "platform/odbc/error.h"
#include "services/common/service_log.h"
#include "services/dbif/Vosk.h"
#include "services/pxeproxy/boot_client_watch.h"
#include "services/pxeproxy/tests/database_port_relay.h"
#include "services/pxeproxy/tests/dhcp_bytes.h"
#include "services/pxeproxy/tests/proxy_db_fixture.h"
#include "services/pxeproxy/tests/proxy_replies.h"
#include "services/pxeproxy/tests/proxy_run.h"
#include "services/pxeproxy/dhcp_logging.h"
#include "testing/process/eventually.h"
#include "testing/service_log_waiter.h"

namespace {

using namespace dhcp_test;
using tolmira::odbc::Engine;

constexpr std::uint32_t kLoopback = 0x7F000001;
constexpr auto kWait = std::chrono::seconds(30);
// The service host's wait for the proxy's thread at a stop: past it the host
// gives the thread up and exits without it.
constexpr auto kHostStopWait = std::chrono::milliseconds(1000);
// How long ago the database last heard from a watcher that ended without
// stopping, and from one that is alive, by the database's own clock.
constexpr int kQuietSeconds = 4 * kBootWatcherAliveSeconds;
constexpr int kRecentSeconds = kBootWatcherAliveSeconds;

// A terminal of the tests, by its hardware address.
struct Terminal {
  const char* name;
  Bytes mac;

  std::wstring MacText() const {
    static constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring text;
    for (const std::uint8_t byte : mac) {
      text += kDigits[byte >> 4];
      text += kDigits[byte & 0xF];
    }
    return text;
  }
};

const Terminal kGone{"X", {0x00, 0x10, 0xA4, 0x00, 0x00, 0x0A}};
const Terminal kFound{"Y", {0x00, 0x10, 0xA4, 0x00, 0x00, 0x0B}};
const Terminal kImaged{"Z", {0x00, 0x10, 0xA4, 0x00, 0x00, 0x0C}};
// Known, booting locally: the last DISCOVER of each round.
const Terminal kControl{"control", {0x00, 0x10, 0xA4, 0x00, 0x00, 0x0F}};

enum class Answer { none, localBoot, imageBoot };

const char* NameOf(Answer answer) {
  switch (answer) {
    case Answer::none:
      return "no reply";
    case Answer::localBoot:
      return "the local boot menu";
    case Answer::imageBoot:
      return "the image boot menu";
  }
  return "?";
}

Answer AnswerOf(const DhcpPacket& offer) {
  const DhcpOption* vendor = FindOption(offer, 43);
  if (vendor == nullptr) return Answer::none;
  const std::string text(vendor->value.begin(), vendor->value.end());
  if (text.find("Tolmira PXE") != std::string::npos) return Answer::imageBoot;
  if (text.find("Local Boot") != std::string::npos) return Answer::localBoot;
  return Answer::none;
}

// One proxy whose requests all go to one lane, in the order they came: the
// answers it takes from its table come in that order.
PxeProxy::Options OneLane() {
  PxeProxy::Options options = PatientProxy();
  options.lanes = 1;
  return options;
}

// The proxy's main routine on a thread of its own, made inside the test's
// network namespace; stopped and waited for when it goes.
class ProxyThread {
 public:
  ProxyThread(ProxyDatabase& database, PxeProxy::Options options) : proxy_(database, std::move(options)) {
    SetDHCPExitFlag(false);
    std::packaged_task<int()> main([this] { return proxy_.PXEProxyMain(); });
    ended_ = main.get_future();
    thread_ = std::thread(std::move(main));
  }
  ~ProxyThread() {
    SetDHCPExitFlag(true);
    thread_.join();
    SetDHCPExitFlag(false);
  }
  ProxyThread(const ProxyThread&) = delete;
  ProxyThread& operator=(const ProxyThread&) = delete;

  PxeProxy& proxy() { return proxy_; }
  bool Ended() const { return ended_.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
  // Stops it: whether its main routine ended within the host's wait, and
  // ended as it should.
  bool StopsWithinTheHostsWait() {
    SetDHCPExitFlag(true);
    return ended_.wait_for(kHostStopWait) == std::future_status::ready && ended_.get() == kProxyEnded;
  }

 private:
  PxeProxy proxy_;
  std::shared_future<int> ended_;
  std::thread thread_;
};

// Sends a DISCOVER of each terminal, then the control terminal's, and
// expects each answer. The proxy decides a terminal that boots locally or
// gets no reply from its table, in order on its one lane, so that those
// answers all come before the control's offer; an image boot is decided on
// the database, and its offer is awaited past it.
void ExpectAnswers(const PxeTestClient& client, std::uint32_t& xid,
                   const std::vector<std::pair<Terminal, Answer>>& expected) {
  std::map<std::uint32_t, std::size_t> terminalOf;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    terminalOf[++xid] = i;
    client.Send(kDhcpServerPort, Discover({.xid = xid, .ciaddr = kLoopback, .chaddr = expected[i].first.mac}));
  }
  const std::uint32_t controlXid = ++xid;
  client.Send(kDhcpServerPort, Discover({.xid = controlXid, .ciaddr = kLoopback, .chaddr = kControl.mac}));
  std::vector<Answer> answers(expected.size(), Answer::none);
  std::size_t imagesAwaited = 0;
  for (const auto& [terminal, answer] : expected) imagesAwaited += answer == Answer::imageBoot;
  bool controlAnswered = false;
  while (!controlAnswered || imagesAwaited > 0) {
    const std::optional<DhcpPacket> reply = client.Receive();
    if (!reply) {
      ADD_FAILURE() << "no further reply came";
      break;
    }
    if (GetDhcpMessageType(*reply) != DHCPOFFER) continue;
    if (reply->xid == controlXid) {
      controlAnswered = true;
      continue;
    }
    const auto found = terminalOf.find(reply->xid);
    if (found == terminalOf.end()) continue;
    answers[found->second] = AnswerOf(*reply);
    if (answers[found->second] == Answer::imageBoot && expected[found->second].second == Answer::imageBoot) {
      --imagesAwaited;
    }
  }
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(answers[i], expected[i].second)
        << expected[i].first.name << " got " << NameOf(answers[i]) << ", not " << NameOf(expected[i].second);
  }
}

// The process's time zone while it lives, for a watch started on a machine
// whose clock says another time; the zone before after.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    if (const char* before = std::getenv("TZ")) before_ = before;
    Set(zone);
  }
  ~TimeZone() {
    if (before_) {
      Set(before_->c_str());
    } else {
      ::unsetenv("TZ");
      ::tzset();
    }
  }
  TimeZone(const TimeZone&) = delete;
  TimeZone& operator=(const TimeZone&) = delete;

  static void Set(const char* zone) {
    ::setenv("TZ", zone, 1);
    ::tzset();
  }

 private:
  std::optional<std::string> before_;
};

// A day behind UTC and a day ahead: the local clocks of two machines whose
// clocks are two days apart.
constexpr const char* kADayBehind = "BEHIND+24";
constexpr const char* kADayAhead = "AHEAD-24";

class PxeProxyWatch : public ProxyDbTest {
 protected:
  void SetUp() override {
    ProxyDbTest::SetUp();
    if (HasFatalFailure()) return;
    SetAddresses();
    if (engine() == Engine::postgresql) {
      relay_ = std::make_unique<DatabasePortRelay>(netns_, ServerPort(database()));
    }
    for (const Terminal* known : {&kGone, &kImaged, &kControl}) {
      InsertRow(L"CLIENTS", {{L"CLMACADD", known->MacText()}});
    }
    InsertRow(L"SWPKGS", {{L"SWPKGNAM", std::wstring(L"Image 1")}, {L"SWPKGCAT", std::wstring(L"Images")}});
  }

  // The changes of the writer: X deleted, an image boot booked for
  // Z, Y added.
  void DeleteXBookZAddY() {
    db().execute(L"DELETE FROM CLIENTS WHERE CLMACADD = ?", {kGone.MacText()});
    AddPending(pending_test::PendingRow{
        .mac = kImaged.MacText(), .package = L"Image 1", .type = L"BOOT", .category = L"Images"});
    InsertRow(L"CLIENTS", {{L"CLMACADD", kFound.MacText()}});
  }
  static std::vector<std::pair<Terminal, Answer>> AfterDeleteXBookZAddY() {
    return {{kGone, Answer::none}, {kFound, Answer::localBoot}, {kImaged, Answer::imageBoot}};
  }

  // A watcher row the database last heard from `secondsAgo` ago, by its own
  // clock.
  void AddWatcher(const std::wstring& watcher, int secondsAgo) {
    db().execute(L"INSERT INTO BOOTWATCHERS (WATCHER, SEEN) VALUES (?, " + db().dialect().seconds_ago_sql() + L")",
                 {watcher, std::int32_t{secondsAgo}});
  }
  std::int64_t Watchers(const std::wstring& watcher) {
    return db().query_int64(L"SELECT COUNT(*) FROM BOOTWATCHERS WHERE WATCHER = ?", {watcher}).value_or(-1);
  }
  std::int64_t NotesFor(const std::wstring& watcher) {
    return db().query_int64(L"SELECT COUNT(*) FROM BOOTCHANGES WHERE WATCHER = ?", {watcher}).value_or(-1);
  }
  std::int64_t AllWatchers() { return db().query_int64(L"SELECT COUNT(*) FROM BOOTWATCHERS").value_or(-1); }

  tolmira::net::testing::NetworkNamespace netns_;
  std::unique_ptr<DatabasePortRelay> relay_;
};

// A watcher that the database has not heard from for a few of its
// keep-alive periods, by the database's own clock, ended without stopping:
// the next proxy that starts drops it with its notes, and no change notes
// anything for it after; one heard from a period ago stays.
TEST_P(PxeProxyWatch, AWatcherSilentForAFewKeepAlivePeriodsIsDroppedWithItsNotes) {
  const std::wstring quiet = L"crashed-host/1";
  const std::wstring recent = L"alive-host/2";
  AddWatcher(quiet, kQuietSeconds);
  AddWatcher(recent, kRecentSeconds);
  InsertRow(L"CLIENTS", {{L"CLMACADD", std::wstring(L"0010A4000099")}});
  ASSERT_EQ(NotesFor(quiet), 1);
  ProxyDatabase database(DbIni());
  std::uint32_t xid = 0;
  RunProxyInside(
      netns_, database,
      [&](const PxeTestClient& client, PxeProxy&) {
        EXPECT_EQ(Watchers(quiet), 0) << "a watcher silent for four periods is kept";
        EXPECT_EQ(NotesFor(quiet), 0);
        EXPECT_EQ(Watchers(recent), 1) << "a watcher heard from a period ago is dropped";
        DeleteXBookZAddY();
        EXPECT_EQ(NotesFor(quiet), 0) << "a change is noted for a dropped watcher";
        ExpectAnswers(client, xid, AfterDeleteXBookZAddY());
      },
      OneLane());
}

// Two machines whose clocks are two days apart: the proxy that starts on
// the one ahead leaves the other's watch in place, which goes on seeing
// every change.
TEST_P(PxeProxyWatch, AProxyStartingWithItsClockADayAheadLeavesTheOthersWatching) {
  TimeZone zone(kADayBehind);
  ProxyDatabase database(DbIni());
  std::uint32_t xid = 0;
  RunProxyInside(
      netns_, database,
      [&](const PxeTestClient& client, PxeProxy&) {
        TimeZone::Set(kADayAhead);
        ProxyDatabase other(DbIni());
        BootClientWatch ahead(other, NewWatcherName());
        ASSERT_TRUE(ahead.WaitFirstReading(kWait));
        EXPECT_EQ(AllWatchers(), 2) << "the proxy ahead dropped the other's watch";
        DeleteXBookZAddY();
        ExpectAnswers(client, xid, AfterDeleteXBookZAddY());
      },
      OneLane());
}

// A watch that the database dropped all the same (another proxy judged it
// stale, an administrator cleared the table) is taken up again at the next
// look, which then reads every client: no change is missed meanwhile.
TEST_P(PxeProxyWatch, AWatchTheDatabaseDroppedIsTakenUpAgainAtTheNextLook) {
  ProxyDatabase database(DbIni());
  std::uint32_t xid = 0;
  RunProxyInside(
      netns_, database,
      [&](const PxeTestClient& client, PxeProxy&) {
        ExpectAnswers(client, xid, {{kGone, Answer::localBoot}, {kFound, Answer::none}});
        db().execute(L"DELETE FROM BOOTWATCHERS");
        DeleteXBookZAddY();
        ExpectAnswers(client, xid, AfterDeleteXBookZAddY());
        EXPECT_EQ(AllWatchers(), 1) << "the proxy does not watch again";
      },
      OneLane());
}

TOLMIRA_DB_TEST_SUITE(PxeProxyWatch);

class PxeProxyWatchOnPostgresql : public PxeProxyWatch {};

// A writer whose snapshot is older than the proxy's watch reads the
// watchers without the proxy's, so its changes leave no note (REPEATABLE
// READ and SERIALIZABLE; SQLite refuses a write from a snapshot older than
// a commit): once it has committed, the proxy answers as the database says
// all the same.
TEST_P(PxeProxyWatchOnPostgresql, AWriterWhoseSnapshotIsOlderThanTheWatchIsSeenOnceItCommits) {
  for (const wchar_t* isolation : {L"REPEATABLE READ", L"SERIALIZABLE"}) {
    SCOPED_TRACE(tolmira::text::narrow(isolation));
    db().execute(L"DELETE FROM PENDING");
    db().execute(L"DELETE FROM CLIENTS");
    for (const Terminal* known : {&kGone, &kImaged, &kControl}) {
      InsertRow(L"CLIENTS", {{L"CLMACADD", known->MacText()}});
    }
    // The writer's snapshot is taken by its first read, before the proxy
    // starts.
    db().execute(std::wstring(L"SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL ") + isolation);
    db().begin();
    ASSERT_EQ(db().query_int64(L"SELECT COUNT(*) FROM CLIENTS"), 3);
    ProxyDatabase database(DbIni());
    std::uint32_t xid = 0;
    RunProxyInside(
        netns_, database,
        [&](const PxeTestClient& client, PxeProxy&) {
          DeleteXBookZAddY();
          db().commit();
          ExpectAnswers(client, xid, AfterDeleteXBookZAddY());
        },
        OneLane());
    db().execute(L"SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL READ COMMITTED");
  }
}

// A session left idle in a transaction that wrote CLIENTS: the proxy's
// watch makes no other writer of CLIENTS wait (a lock it queued for would
// hold every later writer behind it), and once the session commits its
// change shows in the next answer.
TEST_P(PxeProxyWatchOnPostgresql, AWatchBesideAnIdleWritersTransactionHoldsNoOtherWriterUp) {
  const auto idle = connect();
  idle->begin();
  idle->execute(L"INSERT INTO CLIENTS (CLMACADD) VALUES (?)", {kFound.MacText()});
  const auto other = connect();
  // Whether another writer of CLIENTS would have to wait now.
  const auto anotherWriterWaits = [&] {
    tolmira::odbc::Transaction probe(*other);
    try {
      other->execute(L"LOCK TABLE CLIENTS IN ROW EXCLUSIVE MODE NOWAIT");
      return false;
    } catch (const tolmira::odbc::Error&) {
      return true;
    }
  };
  ProxyDatabase database(DbIni());
  std::uint32_t xid = 0;
  netns_.inside([&] {
    ProxyThread running(database, OneLane());
    // Start-up watches and reads every client.
    bool listening = false;
    int waited = 0;
    while (!listening && !running.Ended()) {
      waited += anotherWriterWaits() ? 1 : 0;
      listening = running.proxy().waitListening(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(listening);
    EXPECT_EQ(waited, 0) << "another writer of CLIENTS waited behind the watch's start";
    if (listening) {
      const PxeTestClient client;
      ExpectAnswers(client, xid, {{kFound, Answer::none}, {kGone, Answer::localBoot}});
      other->execute(L"INSERT INTO CLIENTS (CLMACADD) VALUES (?)", {std::wstring(L"0010A4000077")});
      idle->commit();
      ExpectAnswers(client, xid, {{kFound, Answer::localBoot}, {kGone, Answer::localBoot}});
    }
    EXPECT_FALSE(anotherWriterWaits());
    return 0;
  });
}

TOLMIRA_DB_TEST_SUITE_ON(PxeProxyWatchOnPostgresql, Engine::postgresql);

// A stop ends the proxy within the host's second whatever its start-up or
// its watch is waiting for: another session holds what a database call
// needs, or the server never answers. The proxy's main routine neither waits
// for the call nor for the thread that made it, and a call that can be
// cancelled is: nothing of the proxy goes on waiting on the database.
class PxeProxyStop : public PxeProxyWatch {
 protected:
  // The lines that tell of a thread left to end by itself, its database call
  // still waiting.
  static constexpr const char* kStartUpLeft = "The proxy's start-up reading ends by itself";
  static constexpr const char* kWatchLeft = "The watch of the clients' boot state ends by itself";

  // Sends the proxy's lines, those of its start-up included, to `log`.
  static void Listen(const tolmira::testing::LogWaiter& log) {
    SetUpDhcpLogging(DhcpHostWindow(log.handle()));
    tolmira::registry::Key services;
    services.create(tolmira::registry::HKEY_LOCAL_MACHINE, config_names::kServiceRootKey);
    services.set_dword(config_names::kProxyReportLevelValue, static_cast<DWORD>(LogLevel::status));
  }
  // Another session's transaction that holds the tables the watch reads or
  // writes: on SQLite any write (one writer at a time); on PostgreSQL a lock
  // of the whole table, as TRUNCATE or ALTER TABLE take it.
  std::unique_ptr<tolmira::odbc::Connection> HoldTables(const wchar_t* postgresqlTable) {
    auto holder = connect();
    holder->begin();
    if (engine() == Engine::sqlite) {
      holder->execute(L"UPDATE SWREPS SET SWREPPATH = SWREPPATH");
    } else {
      holder->execute(std::wstring(L"LOCK TABLE ") + postgresqlTable + L" IN ACCESS EXCLUSIVE MODE");
    }
    return holder;
  }
  // On PostgreSQL, whether another session waits for a lock of the table.
  bool SomeoneWaitsFor(const wchar_t* table) {
    return db().query_int64(L"SELECT COUNT(*) FROM pg_locks JOIN pg_class ON pg_class.oid = pg_locks.relation "
                            L"WHERE NOT pg_locks.granted AND lower(pg_class.relname) = lower(?)",
                            {std::wstring(table)})
               .value_or(0) > 0;
  }
  // db.ini names a server inside the namespace that accepts the proxy's
  // connections and never answers (the system accepts them for a listener
  // that takes none).
  void NameASilentServer(const tolmira::net::TcpListener& silent) const {
    WriteDbIni("POSTGRESQL", "127.0.0.1:" + std::to_string(silent.port()) + "/Tolmira");
  }
  // db.ini names a copy of the test database in the rollback journal mode,
  // which no connection of the system has opened yet, and on which another
  // connection holds a read transaction while the result lives: connecting
  // switches the file to WAL, which would wait for the reader.
  using SqliteReader = std::unique_ptr<sqlite3, int (*)(sqlite3*)>;
  SqliteReader ReadAFreshCopy() const {
    const std::string source = tolmira::text::narrow(tolmira::text::field_view(ConnectionRecord().server));
    const std::string copy = (database().folder() / "fresh.db").string();
    sqlite3* opened = nullptr;
    EXPECT_EQ(sqlite3_open(source.c_str(), &opened), SQLITE_OK);
    SqliteReader reader(opened, sqlite3_close);
    EXPECT_EQ(sqlite3_exec(reader.get(), ("VACUUM INTO '" + copy + "'").c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_open(copy.c_str(), &opened), SQLITE_OK);
    reader.reset(opened);
    EXPECT_EQ(sqlite3_exec(reader.get(), "PRAGMA journal_mode = DELETE; BEGIN; SELECT COUNT(*) FROM CLIENTS;", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    WriteDbIni("SQLITE", copy);
    return reader;
  }
};

// A stop during start-up, while the first reading of the clients is held up
// by another session's transaction: the proxy ends there, within the host's
// second, without its ports (which others hold here). On PostgreSQL the
// stop comes once the watch waits for the lock; on SQLite, whose waits show
// nowhere, once the proxy has read its connection information, before the
// watch begins.
TEST_P(PxeProxyStop, AStopDuringStartUpEndsTheProxyWithinTheHostsSecond) {
  ProxyDatabase database(DbIni());
  const auto holder = HoldTables(L"CLIENTS");
  tolmira::testing::LogWaiter log(LOG_COMPONENT_PXE_PROXY);
  Listen(log);
  netns_.inside([&] {
    tolmira::net::UdpSocket dhcp;
    tolmira::net::UdpSocket bootServer;
    EXPECT_EQ(dhcp.bind(0, kDhcpServerPort), 0);
    EXPECT_EQ(bootServer.bind(0, kBootServerPort), 0);
    ProxyThread running(database, PatientProxy());
    if (engine() == Engine::postgresql) {
      EXPECT_TRUE(tolmira::testing::Eventually([&] { return SomeoneWaitsFor(L"CLIENTS"); }, kWait));
    } else {
      EXPECT_TRUE(log.WaitFor("Read the database connection information."));
    }
    EXPECT_TRUE(running.StopsWithinTheHostsWait()) << "the proxy did not end within the host's second";
    holder->rollback();
    return 0;
  });
}

// The stop comes while start-up's first open of the database waits: on
// SQLite for a reader of a file that no connection of the system has opened
// yet, on PostgreSQL for a server that never answers. The proxy ends within
// the host's second; on SQLite nothing is left waiting on the database (a
// PostgreSQL connect cannot be cancelled: it gives up at its time-out).
TEST_P(PxeProxyStop, AStopDuringStartUpsFirstOpenEndsTheProxyWithinTheHostsSecond) {
  tolmira::testing::LogWaiter log(LOG_COMPONENT_PXE_PROXY);
  Listen(log);
  SqliteReader reader(nullptr, sqlite3_close);
  netns_.inside([&] {
    const tolmira::net::TcpListener silent(kLoopback, 0, 8);
    if (engine() == Engine::sqlite) {
      reader = ReadAFreshCopy();
    } else {
      NameASilentServer(silent);
    }
    ProxyDatabase database(DbIni());
    ProxyThread running(database, PatientProxy());
    EXPECT_TRUE(log.WaitFor("Tolmira DHCP PXE Proxy Server"));
    EXPECT_TRUE(running.StopsWithinTheHostsWait()) << "the proxy did not end within the host's second";
    if (engine() == Engine::sqlite) {
      EXPECT_FALSE(log.Has(kStartUpLeft) || log.Has(kWatchLeft)) << "a database call of the proxy still waits";
    }
    return 0;
  });
}

// The stop comes while the watch's look at the notes waits for another
// session's transaction (the request that asked for it was decided on the
// database meanwhile): the proxy ends within the host's second, and the
// look's call has been cancelled, not left waiting, while the transaction
// goes on.
TEST_P(PxeProxyStop, AStopWhileALookWaitsEndsTheProxyWithinTheHostsSecond) {
  ProxyDatabase database(DbIni());
  PxeProxy::Options options = OneLane();
  options.patience = std::chrono::seconds(1);
  tolmira::testing::LogWaiter log(LOG_COMPONENT_PXE_PROXY);
  Listen(log);
  netns_.inside([&] {
    ProxyThread running(database, options);
    std::unique_ptr<tolmira::odbc::Connection> holder;
    if (running.proxy().waitListening(kWait)) {
      // A note for the look to drop, which SQLite's one writer holds up.
      InsertRow(L"CLIENTS", {{L"CLMACADD", kFound.MacText()}});
      holder = HoldTables(L"BOOTCHANGES");
      const PxeTestClient client;
      client.Send(kDhcpServerPort, Discover({.xid = 1, .ciaddr = kLoopback, .chaddr = kControl.mac}));
      // Answered past half the patience, on the database: the look waits.
      const std::optional<DhcpPacket> offer = client.Receive();
      EXPECT_EQ(offer ? AnswerOf(*offer) : Answer::none, Answer::localBoot);
    }
    EXPECT_TRUE(running.StopsWithinTheHostsWait()) << "the proxy did not end within the host's second";
    EXPECT_FALSE(log.Has(kWatchLeft)) << "the look's call still waits";
    if (engine() == Engine::postgresql) EXPECT_FALSE(SomeoneWaitsFor(L"BOOTCHANGES"));
    if (holder) holder->rollback();
    return 0;
  });
}

TOLMIRA_DB_TEST_SUITE(PxeProxyStop);

class PxeProxyStopOnPostgresql : public PxeProxyStop {};

// Start-up against a server that accepts the connection and never answers:
// the first open fails with the start-up's failure lines once its time-out
// has passed, and start-up goes on. A stop while the watch's open waits
// ends the proxy within the host's second, and the open it leaves gives up
// at its time-out too.
TEST_P(PxeProxyStopOnPostgresql, AStartUpAgainstAServerThatNeverAnswersFailsAtTheConnectTimeOut) {
  const auto timeOut = tolmira::odbc::ConnectOptions{}.connect_timeout;
  tolmira::testing::LogWaiter log(LOG_COMPONENT_PXE_PROXY);
  Listen(log);
  netns_.inside([&] {
    const tolmira::net::TcpListener silent(kLoopback, 0, 8);
    NameASilentServer(silent);
    ProxyDatabase database(DbIni());
    const auto began = std::chrono::steady_clock::now();
    ProxyThread running(database, PatientProxy());
    EXPECT_TRUE(log.WaitFor("Unable to open DB to get MASTER repository", 2 * timeOut));
    EXPECT_GE(std::chrono::steady_clock::now() - began, timeOut);
    EXPECT_TRUE(log.WaitFor("Unable to read the database connection information."));
    // The first open's connection, closed at its time-out, then the watch's.
    const auto closes = [&](const tolmira::net::Connection& connection) {
      std::uint8_t byte = 0;
      tolmira::net::IoResult read;
      do {
        read = tolmira::net::receive_some(connection.socket, std::span<std::uint8_t>(&byte, 1), 2 * timeOut, nullptr);
      } while (read.ok());
      return read.status == tolmira::net::IoStatus::closed;
    };
    const tolmira::net::Connection first = silent.accept(timeOut, nullptr);
    EXPECT_TRUE(first.result.ok() && closes(first)) << "the first open still waits";
    const tolmira::net::Connection watch = silent.accept(2 * timeOut, nullptr);
    EXPECT_TRUE(watch.result.ok()) << "the watch did not open the database";
    EXPECT_TRUE(running.StopsWithinTheHostsWait()) << "the proxy did not end within the host's second";
    EXPECT_TRUE(log.Has(kWatchLeft));
    EXPECT_TRUE(watch.result.ok() && closes(watch)) << "the open the stop left still waits";
    return 0;
  });
}

TOLMIRA_DB_TEST_SUITE_ON(PxeProxyStopOnPostgresql, Engine::postgresql);

}  // namespace
