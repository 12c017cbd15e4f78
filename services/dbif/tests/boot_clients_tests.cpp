// The PXE proxy's view of the clients on both engines: every client with
// whether it has a LOGIN or BOOT update, the notes of the changes that can
// alter that, and the watchers the notes are kept for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/text/text.h"
#include "services/dbif/Vosk.h"
#include "testing/db/vosk_db_test.h"
#include "testing/process/eventually.h"

namespace {

constexpr const wchar_t* kWatcher = L"pxe-host";

tag_BOOTCLIENT Known(const wchar_t* mac, bool imageBoot = false) { return {mac, true, imageBoot}; }
tag_BOOTCLIENT Gone(const wchar_t* mac) { return {mac, false, false}; }

class BootClientsTest : public VoskDbTest {
 protected:
  void AddClient(const std::wstring& mac) { InsertRow(L"CLIENTS", {{L"CLMACADD", mac}}); }
  void AddUpdate(const std::wstring& mac, const std::wstring& package, const std::wstring& type) {
    InsertRow(L"PENDING", {{L"CLMACADD", mac}, {L"SWPKGNAM", package}, {L"UPDTYPE", type}, {L"STATUS", L"PENDING"}});
  }
  std::vector<tag_BOOTCLIENT> All(long handle) {
    std::vector<tag_BOOTCLIENT> clients;
    const int count = DB_GetBootClients(handle, clients);
    EXPECT_EQ(count, static_cast<int>(clients.size())) << tolmira::text::narrow(DB_GetLastError());
    std::sort(clients.begin(), clients.end(), [](const auto& a, const auto& b) { return a.CLMACADD < b.CLMACADD; });
    return clients;
  }
  int Watch(long handle, const wchar_t* watcher = kWatcher) {
    std::vector<std::wstring> earlier;
    return DB_WatchBootClients(handle, watcher, earlier);
  }
  // The noted clients, each once, in MAC order.
  std::vector<tag_BOOTCLIENT> Take(long handle, const wchar_t* watcher = kWatcher) {
    std::vector<tag_BOOTCLIENT> clients;
    std::vector<std::wstring> earlier;
    bool everyClient = true;
    const int count = DB_TakeBootClientChanges(handle, watcher, earlier, clients, everyClient);
    EXPECT_EQ(count, static_cast<int>(clients.size())) << tolmira::text::narrow(DB_GetLastError());
    EXPECT_FALSE(everyClient);
    std::sort(clients.begin(), clients.end(), [](const auto& a, const auto& b) { return a.CLMACADD < b.CLMACADD; });
    clients.erase(std::unique(clients.begin(), clients.end()), clients.end());
    return clients;
  }
  std::int64_t Notes() { return db().query_int64(L"SELECT COUNT(*) FROM BOOTCHANGES").value_or(-1); }
};

TEST_P(BootClientsTest, EveryClientWithWhetherItHasAnImageBoot) {
  AddClient(L"0010A4000001");
  AddClient(L"0010A4000002");
  AddClient(L"0010a4000003");
  AddClient(L"0010A4000004");
  AddUpdate(L"0010A4000001", L"Image", L"BOOT");
  AddUpdate(L"0010A4000002", L"Image", L"login");
  AddUpdate(L"0010A4000003", L"Editor", L"DEMAND");
  AddUpdate(L"0010A4000003", L"Viewer", L"SCHEDULED");
  AddUpdate(L"0010A4000099", L"Image", L"BOOT");  // no such client
  const long handle = OpenHandle();
  EXPECT_EQ(All(handle), (std::vector<tag_BOOTCLIENT>{Known(L"0010A4000001", true), Known(L"0010A4000002", true),
                                                      Known(L"0010A4000004"), Known(L"0010a4000003")}));
}

// Each change that can alter a client's state is noted with the state it
// left; the changes that cannot, and the changes made before the watch,
// are not.
TEST_P(BootClientsTest, EachChangeIsNotedWithTheStateItLeft) {
  AddClient(L"0010A4000001");
  AddUpdate(L"0010A4000001", L"Editor", L"DEMAND");
  AddClient(L"0010A4000002");
  AddUpdate(L"0010A4000002", L"Image", L"LOGIN");
  const long handle = OpenHandle();
  ASSERT_EQ(Watch(handle), 1) << tolmira::text::narrow(DB_GetLastError());
  EXPECT_EQ(Take(handle), std::vector<tag_BOOTCLIENT>{});

  struct Case {
    const wchar_t* change;
    std::vector<tag_BOOTCLIENT> noted;
  };
  const Case cases[] = {
      {L"INSERT INTO CLIENTS (CLMACADD) VALUES ('0010A4000003')", {Known(L"0010A4000003")}},
      {L"UPDATE CLIENTS SET CLNAME = 'renamed' WHERE CLMACADD = '0010A4000003'", {}},
      {L"UPDATE CLIENTS SET CLMACADD = '0010a4000003' WHERE CLMACADD = '0010A4000003'", {}},
      {L"UPDATE CLIENTS SET CLMACADD = '0010A4000004' WHERE CLMACADD = '0010A4000003'",
       {Known(L"0010A4000004"), Gone(L"0010a4000003")}},
      {L"UPDATE PENDING SET STATUS = 'ERROR' WHERE CLMACADD = '0010A4000001'", {}},
      {L"UPDATE PENDING SET UPDTYPE = 'BOOT' WHERE CLMACADD = '0010A4000001'", {Known(L"0010A4000001", true)}},
      {L"UPDATE PENDING SET UPDTYPE = 'boot' WHERE CLMACADD = '0010A4000001'", {}},
      {L"UPDATE PENDING SET UPDTYPE = 'SCHEDULED' WHERE CLMACADD = '0010A4000002'", {Known(L"0010A4000002")}},
      {L"INSERT INTO PENDING (CLMACADD, SWPKGNAM, UPDTYPE) VALUES ('0010A4000004', 'Other', 'LOGIN')",
       {Known(L"0010A4000004", true)}},
      {L"UPDATE PENDING SET CLMACADD = '0010A4000002' WHERE CLMACADD = '0010A4000004'",
       {Known(L"0010A4000002", true), Known(L"0010A4000004")}},
      {L"INSERT INTO PENDING (CLMACADD, SWPKGNAM, UPDTYPE) VALUES ('0010A4000004', 'Viewer', 'DEMAND')", {}},
      // A second image boot of a client that has one: still one client with an image boot.
      {L"INSERT INTO PENDING (CLMACADD, SWPKGNAM, UPDTYPE) VALUES ('0010a4000002', 'Second', 'BOOT')",
       {{L"0010a4000002", true, true}}},
      {L"DELETE FROM PENDING WHERE CLMACADD = '0010A4000001'", {Known(L"0010A4000001")}},
      {L"DELETE FROM CLIENTS WHERE CLMACADD = '0010A4000002'", {{L"0010A4000002", false, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(tolmira::text::narrow(c.change));
    db().execute(c.change);
    EXPECT_EQ(Take(handle), c.noted);
    EXPECT_EQ(Notes(), 0) << "the notes read are dropped";
  }
}

TEST_P(BootClientsTest, ManyNotesAreTakenAndDroppedAtOnce) {
  const long handle = OpenHandle();
  ASSERT_EQ(Watch(handle), 1);
  constexpr int kClients = 600;
  {
    tolmira::odbc::Transaction transaction(db());
    for (int i = 0; i < kClients; ++i) AddClient(L"0010A4" + std::to_wstring(100000 + i));
    transaction.commit();
  }
  const std::vector<tag_BOOTCLIENT> noted = Take(handle);
  ASSERT_EQ(noted.size(), static_cast<std::size_t>(kClients));
  EXPECT_TRUE(std::all_of(noted.begin(), noted.end(), [](const auto& client) { return client.KNOWN; }));
  EXPECT_EQ(Notes(), 0);
}

// A batch's clients come and go in one statement each way; every one of
// them is noted, for every watcher.
TEST_P(BootClientsTest, ClientsAddedOrRemovedByOneStatementAreEachNotedForEachWatcher) {
  AddClient(L"0010A4000009");
  const long handle = OpenHandle();
  ASSERT_EQ(Watch(handle), 1);
  ASSERT_EQ(Watch(handle, L"other-host"), 1);
  db().execute(L"INSERT INTO CLIENTS (CLMACADD) VALUES ('0010A4000001'), ('0010A4000002'), ('0010A4000003')");
  const std::vector<tag_BOOTCLIENT> added{Known(L"0010A4000001"), Known(L"0010A4000002"), Known(L"0010A4000003")};
  EXPECT_EQ(Take(handle), added);
  EXPECT_EQ(Take(handle, L"other-host"), added);

  db().execute(L"DELETE FROM CLIENTS WHERE CLMACADD IN ('0010A4000001', '0010a4000003', '0010A4000009')");
  const std::vector<tag_BOOTCLIENT> removed{Gone(L"0010A4000001"), Gone(L"0010A4000003"), Gone(L"0010A4000009")};
  EXPECT_EQ(Take(handle), removed);
  EXPECT_EQ(Take(handle, L"other-host"), removed);
  db().execute(L"DELETE FROM CLIENTS WHERE CLMACADD = '0010A4000099'");
  EXPECT_EQ(Take(handle), std::vector<tag_BOOTCLIENT>{});
  EXPECT_EQ(Notes(), 0);
}

TEST_P(BootClientsTest, NothingIsNotedForNoWatcherAndEachWatcherHasItsNotes) {
  const long handle = OpenHandle();
  AddClient(L"0010A4000001");
  EXPECT_EQ(Notes(), 0);

  ASSERT_EQ(Watch(handle), 1);
  ASSERT_EQ(Watch(handle, L"other-host"), 1);
  AddClient(L"0010A4000002");
  EXPECT_EQ(Take(handle), std::vector<tag_BOOTCLIENT>{Known(L"0010A4000002")});
  EXPECT_EQ(Take(handle, L"other-host"), std::vector<tag_BOOTCLIENT>{Known(L"0010A4000002")});

  AddClient(L"0010A4000003");
  ASSERT_EQ(DB_StopWatchingBootClients(handle, L"other-host"), 1);
  std::vector<tag_BOOTCLIENT> clients;
  std::vector<std::wstring> earlier;
  bool everyClient = false;
  EXPECT_EQ(DB_TakeBootClientChanges(handle, L"other-host", earlier, clients, everyClient), -1) << "it still watches";
  EXPECT_EQ(db().query_int64(L"SELECT COUNT(*) FROM BOOTCHANGES WHERE WATCHER = 'other-host'"), 0);
  AddClient(L"0010A4000004");
  EXPECT_EQ(Take(handle), (std::vector<tag_BOOTCLIENT>{Known(L"0010A4000003"), Known(L"0010A4000004")}));
  EXPECT_EQ(Notes(), 0);

  // Watching again starts afresh.
  AddClient(L"0010A4000005");
  ASSERT_EQ(Watch(handle), 1);
  EXPECT_EQ(Take(handle), std::vector<tag_BOOTCLIENT>{});
}

// A watcher the database has not heard from for a few keep-alive periods,
// by its own clock, ended without stopping: the next watcher that starts or
// says it is alive drops it with its notes, and its next look fails (it
// watches again); one heard from a period ago stays.
TEST_P(BootClientsTest, AWatcherSilentForAFewKeepAlivePeriodsIsDroppedWithItsNotes) {
  struct Dropper {
    const char* name;
    std::function<void(long handle)> act;
  };
  const Dropper droppers[] = {
      {"a watcher that starts", [&](long handle) { ASSERT_EQ(Watch(handle, L"new-host"), 1); }},
      {"a watcher that says it is alive",
       [&](long handle) { ASSERT_EQ(DB_KeepWatchingBootClients(handle, kWatcher), 1); }},
  };
  const std::wstring lastHeard =
      L"UPDATE BOOTWATCHERS SET SEEN = " + db().dialect().seconds_ago_sql() + L" WHERE WATCHER = ?";
  for (const Dropper& dropper : droppers) {
    SCOPED_TRACE(dropper.name);
    const long handle = OpenHandle();
    ASSERT_EQ(Watch(handle, L"gone-host"), 1);
    ASSERT_EQ(Watch(handle, L"quiet-host"), 1);
    ASSERT_EQ(Watch(handle), 1);
    AddClient(L"0010A4000001");
    db().execute(lastHeard, {std::int32_t{kBootWatcherSilenceSeconds + 60}, std::wstring(L"gone-host")});
    db().execute(lastHeard, {std::int32_t{kBootWatcherAliveSeconds}, std::wstring(L"quiet-host")});

    dropper.act(handle);
    EXPECT_EQ(db().query_int64(L"SELECT COUNT(*) FROM BOOTCHANGES WHERE WATCHER = 'gone-host'"), 0);
    EXPECT_EQ(db().query_int64(L"SELECT COUNT(*) FROM BOOTWATCHERS WHERE WATCHER = 'quiet-host'"), 1);
    std::vector<tag_BOOTCLIENT> clients;
    std::vector<std::wstring> earlier;
    bool everyClient = false;
    EXPECT_EQ(DB_TakeBootClientChanges(handle, L"gone-host", earlier, clients, everyClient), -1);
    EXPECT_NE(std::wstring(DB_GetLastError()).find(L"no longer holds the watch"), std::wstring::npos)
        << DB_GetLastError();
    EXPECT_EQ(DB_KeepWatchingBootClients(handle, L"gone-host"), 0) << "it must watch again";
    EXPECT_EQ(Take(handle, L"quiet-host"), std::vector<tag_BOOTCLIENT>{Known(L"0010A4000001")});
    EXPECT_EQ(Take(handle), std::vector<tag_BOOTCLIENT>{Known(L"0010A4000001")});
    db().execute(L"DELETE FROM BOOTWATCHERS");
    db().execute(L"DELETE FROM CLIENTS");
  }
}

TEST_P(BootClientsTest, ADatabaseWithoutTheNotesIsToldApart) {
  const long handle = OpenHandle();
  db().execute(L"DROP TRIGGER PENDING_BOOT_CHANGED" +
               std::wstring(engine() == tolmira::odbc::Engine::postgresql ? L" ON PENDING" : L""));
  EXPECT_EQ(Watch(handle), -1);
  EXPECT_NE(std::wstring(DB_GetLastError()).find(L"db/boot-changes-"), std::wstring::npos) << DB_GetLastError();
  EXPECT_EQ(Watch(handle, L""), 0);
}

// A database made before the notes of an emptied table (PostgreSQL's
// TRUNCATE triggers) is asked for each boot until the engine's file is run
// on it again, which adds them and leaves the watches and their notes.
TEST_P(BootClientsTest, RunningTheNotesFileAgainUpgradesADatabaseMadeBefore) {
  const bool postgresql = engine() == tolmira::odbc::Engine::postgresql;
  const long handle = OpenHandle();
  ASSERT_EQ(Watch(handle, L"other-host"), 1);
  AddClient(L"0010A4000001");
  if (postgresql) {
    db().execute(L"DROP TRIGGER CLIENTS_BOOT_EMPTIED ON CLIENTS");
    db().execute(L"DROP TRIGGER PENDING_BOOT_EMPTIED ON PENDING");
    EXPECT_EQ(Watch(handle), -1);
  }
  const char* source = std::getenv("TOLMIRA_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  tolmira::testing::run_sql_script(db(), std::filesystem::path(source) / "db" /
                                             (postgresql ? "boot-changes-postgresql.sql" : "boot-changes-sqlite.sql"));
  ASSERT_EQ(Watch(handle), 1) << tolmira::text::narrow(DB_GetLastError());
  AddClient(L"0010A4000002");
  EXPECT_EQ(Take(handle), std::vector<tag_BOOTCLIENT>{Known(L"0010A4000002")});
  EXPECT_EQ(Take(handle, L"other-host"), (std::vector<tag_BOOTCLIENT>{Known(L"0010A4000001"), Known(L"0010A4000002")}));
}

TOLMIRA_DB_TEST_SUITE(BootClientsTest);

class BootClientsWatchTest : public BootClientsTest {};

// A transaction that runs when the watch begins may note nothing of its
// changes: one whose snapshot is older reads the watchers without the new
// one. The watch waits for none of them and names them; the first look
// after one has ended reads every client, whatever it changed.
TEST_P(BootClientsWatchTest, ATransactionRunningWhenTheWatchBeginsIsReadWithEveryClientOnceEnded) {
  struct Writer {
    const wchar_t* isolation;
    const wchar_t* beforeTheWatch;  // the writer's first statement
  };
  const Writer writers[] = {
      {L"READ COMMITTED", L"INSERT INTO CLIENTS (CLMACADD) VALUES ('0010A4000001')"},
      {L"REPEATABLE READ", L"SELECT COUNT(*) FROM CLIENTS"},
      {L"SERIALIZABLE", L"SELECT COUNT(*) FROM CLIENTS"},
  };
  for (const Writer& writer : writers) {
    SCOPED_TRACE(tolmira::text::narrow(writer.isolation));
    db().execute(L"DELETE FROM BOOTWATCHERS");
    db().execute(L"DELETE FROM CLIENTS");
    const long handle = OpenHandle();
    auto session = connect();
    session->execute(std::wstring(L"SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL ") +
                     writer.isolation);
    session->begin();
    session->execute(writer.beforeTheWatch);
    std::vector<std::wstring> earlier;
    ASSERT_EQ(DB_WatchBootClients(handle, kWatcher, earlier), 1) << tolmira::text::narrow(DB_GetLastError());
    EXPECT_FALSE(earlier.empty()) << "the writer's transaction is not named";
    session->execute(L"INSERT INTO CLIENTS (CLMACADD) VALUES ('0010A4000002')");

    std::vector<tag_BOOTCLIENT> clients;
    bool everyClient = true;
    ASSERT_GE(DB_TakeBootClientChanges(handle, kWatcher, earlier, clients, everyClient), 0);
    EXPECT_FALSE(everyClient) << "read while the writer runs";
    session->commit();
    clients.clear();
    ASSERT_GE(DB_TakeBootClientChanges(handle, kWatcher, earlier, clients, everyClient), 0);
    EXPECT_TRUE(everyClient);
    EXPECT_TRUE(earlier.empty());
    std::sort(clients.begin(), clients.end(), [](const auto& a, const auto& b) { return a.CLMACADD < b.CLMACADD; });
    const std::vector<tag_BOOTCLIENT> both{Known(L"0010A4000001"), Known(L"0010A4000002")};
    const std::vector<tag_BOOTCLIENT> second{Known(L"0010A4000002")};
    EXPECT_EQ(clients, writer.beforeTheWatch[0] == L'I' ? both : second);
    clients.clear();
    ASSERT_GE(DB_TakeBootClientChanges(handle, kWatcher, earlier, clients, everyClient), 0);
    EXPECT_FALSE(everyClient) << "read again";
  }
}

// A stop cancels a call that waits for another session's lock (here a
// whole table's, as TRUNCATE takes it): it fails at once.
TEST_P(BootClientsWatchTest, ACallWaitingForALockEndsWhenCancelledFromAnotherThread) {
  const long handle = OpenHandle();
  db().begin();
  db().execute(L"LOCK TABLE CLIENTS IN ACCESS EXCLUSIVE MODE");
  int read = 0;
  std::thread reading([&] {
    std::vector<tag_BOOTCLIENT> clients;
    read = DB_GetBootClients(handle, clients);
  });
  auto observer = connect();
  EXPECT_TRUE(tolmira::testing::Eventually(
      [&] { return observer->query_int64(L"SELECT COUNT(*) FROM pg_locks WHERE NOT granted").value_or(0) > 0; }));
  EXPECT_EQ(DB_CancelCall(handle), 1);
  reading.join();
  db().rollback();
  EXPECT_EQ(read, -1);
  EXPECT_NE(std::wstring(DB_GetLastError()).find(L"canceling statement"), std::wstring::npos) << DB_GetLastError();
  EXPECT_EQ(DB_CancelCall(0), 0);
}

// A TRUNCATE names no client: its note gives every client, to be taken in
// place of those held, whichever of the two tables it empties.
TEST_P(BootClientsWatchTest, AnEmptiedTableIsNotedAsAChangeOfEveryClient) {
  const long handle = OpenHandle();
  ASSERT_EQ(Watch(handle), 1);
  struct Case {
    const wchar_t* statement;
    std::vector<tag_BOOTCLIENT> clients;
  };
  const Case cases[] = {
      {L"TRUNCATE PENDING", {Known(L"0010A4000001"), Known(L"0010A4000002")}},
      {L"TRUNCATE CLIENTS", {}},
      {L"TRUNCATE CLIENTS, PENDING", {}},
  };
  for (const Case& emptied : cases) {
    SCOPED_TRACE(tolmira::text::narrow(emptied.statement));
    db().execute(L"DELETE FROM CLIENTS");
    db().execute(L"DELETE FROM PENDING");
    AddClient(L"0010A4000001");
    AddClient(L"0010A4000002");
    AddUpdate(L"0010A4000002", L"Image", L"BOOT");
    Take(handle);
    db().execute(emptied.statement);
    std::vector<tag_BOOTCLIENT> clients{Known(L"0010A4000099")};
    std::vector<std::wstring> earlier;
    bool everyClient = false;
    EXPECT_EQ(DB_TakeBootClientChanges(handle, kWatcher, earlier, clients, everyClient),
              static_cast<int>(emptied.clients.size()))
        << tolmira::text::narrow(DB_GetLastError());
    EXPECT_TRUE(everyClient);
    std::sort(clients.begin() + 1, clients.end(), [](const auto& a, const auto& b) { return a.CLMACADD < b.CLMACADD; });
    std::vector<tag_BOOTCLIENT> expected{Known(L"0010A4000099")};
    expected.insert(expected.end(), emptied.clients.begin(), emptied.clients.end());
    EXPECT_EQ(clients, expected) << "what the caller held stays; every client follows it";
    EXPECT_EQ(Notes(), 0);
  }
}

// SQLite refuses a write from a snapshot older than the watch, and has no
// TRUNCATE.
TOLMIRA_DB_TEST_SUITE_ON(BootClientsWatchTest, tolmira::odbc::Engine::postgresql);

}  // namespace
