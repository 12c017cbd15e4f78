// The boot decision of the PXE proxy against Vosk on both engines.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/odbc/connection.h"
#include "services/dbif/operations/DBManager.h"
#include "services/pxeproxy/lookup_connection.h"
#include "services/pxeproxy/tests/proxy_db_fixture.h"

namespace {

using pending_test::PendingRow;
using pending_test::Text;

// Pending() and Log() name their files after the last eight characters of this address, so
// changing it means changing "A412ABCD" there too.
constexpr const wchar_t* kMac = L"0010A412ABCD";
constexpr const wchar_t* kImage = L"Image 1";

class BootDecision : public ProxyDbTest {
 protected:
  void SetUp() override {
    ProxyDbTest::SetUp();
    // When the base setup fails fatally, gtest skips the test body, so proxy_ is never built or
    // used.
    if (HasFatalFailure()) return;
    proxy_ = std::make_unique<ProxyDatabase>(DbIni());
  }
  int Decide() {
    // Clearing first keeps a name left by an earlier call from satisfying a later check of
    // bootName_.
    bootName_.clear();
    return proxy_->MACHasPendingPXE(kMac, bootName_);
  }
  std::filesystem::path Pending() const { return PxeLogs() / "A412ABCD.pnd"; }
  std::filesystem::path Log() const { return PxeLogs() / "A412ABCD.log"; }
  static std::string Read(const std::filesystem::path& file) {
    std::ostringstream text;
    // Binary mode keeps the "\r\n" pairs byte for byte, so the tests can compare them; a missing
    // file reads back as empty text.
    text << std::ifstream(file, std::ios::binary).rdbuf();
    return text.str();
  }
  static void Write(const std::filesystem::path& file, const std::string& text) {
    // Opening the stream truncates the file, so each Write replaces any earlier counter or log.
    std::ofstream(file, std::ios::binary) << text;
  }
  void AddImage(const std::wstring& type) {
    // Only the type varies between tests; BOOT and LOGIN take different paths through the
    // decision.
    AddPending(PendingRow{.mac = kMac, .package = kImage, .type = type, .category = L"Images"});
  }
  bool HasLogText(const std::wstring& text) {
    // The match is exact, so the leading and trailing spaces of an expected text count.
    for (const auto& row : LogRows()) {
      if (row.description == text) return true;
    }
    return false;
  }

  std::unique_ptr<ProxyDatabase> proxy_;
  std::wstring bootName_;
};

TEST_P(BootDecision, UnknownAndIdleClients) {
  // The first decision has no CLIENTS row and gets kClientUnknown. A known client with nothing
  // pending, or with only a DEMAND package outside Images, boots locally.
  EXPECT_EQ(Decide(), kClientUnknown);
  InsertRow(L"CLIENTS", {{L"CLMACADD", std::wstring(kMac)}});
  EXPECT_EQ(Decide(), kBootLocal);
  AddPending(PendingRow{.mac = kMac, .package = L"Editor", .type = L"DEMAND"});
  EXPECT_EQ(Decide(), kBootLocal);
}

// The proxy's request threads look clients up side by side, each on a handle
// of its own, while Vosk keeps one last-error text for all of them.
TEST_P(BootDecision, LookupsSideBySideTellUnknownClientsFromKnownOnes) {
  InsertRow(L"CLIENTS", {{L"CLMACADD", std::wstring(kMac)}});
  constexpr int kThreads = 6;
  constexpr int kLookups = 40;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Each thread owns a LookupConnection and passes it to the overload that takes one, as the
      // request threads do.
      LookupConnection lookups;
      for (int i = 0; i < kLookups; ++i) {
        // (i + t) % 2 sets neighbouring threads out of phase, so known and unknown lookups run at
        // the same moment and one thread's failed lookup could leak into another's answer.
        const bool known = (i + t) % 2 == 0;
        // Unknown addresses differ per thread and lookup: t = 2, i = 5 gives "0020B4102005". None
        // equals kMac.
        const std::wstring mac = known ? std::wstring(kMac) : L"0020B4" + std::to_wstring(100000 + t * 1000 + i);
        std::wstring name;
        // Mismatches are counted atomically and checked once after every thread has joined.
        if (proxy_->MACHasPendingPXE(lookups, mac, name) != (known ? kBootLocal : kClientUnknown)) ++wrong;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST_P(BootDecision, FirstImageBootCreatesTheAttemptCounter) {
  AddImage(L"BOOT");
  EXPECT_EQ(Decide(), kBootImage);
  EXPECT_EQ(bootName_, L"tolmira");
  // The first image boot writes the counter at 20, and the next attempt lowers it to 19.
  EXPECT_EQ(Read(Pending()), "[attempts]\r\nremaining=20\r\n");
  EXPECT_EQ(Decide(), kBootImage);
  EXPECT_NE(Read(Pending()).find("remaining=19"), std::string::npos);
}

// The request threads count the attempts of many image boots side by side:
// every status file, written by any of them, reads back whole.
TEST_P(BootDecision, AttemptCountersWrittenSideBySideReadBackWhole) {
  constexpr int kClients = 6;
  constexpr int kThreads = 6;
  constexpr int kRounds = 3;  // kThreads * kRounds attempts a client, fewer than its 20
  std::vector<std::wstring> macs;
  for (int c = 0; c < kClients; ++c) {
    // The addresses run from 0010A41200C0 to 0010A41200C5, so their status files are A41200C0.pnd
    // through A41200C5.pnd.
    macs.push_back(L"0010A41200C" + std::to_wstring(c));
    AddPending(PendingRow{.mac = macs.back(), .package = kImage, .type = L"BOOT", .category = L"Images"});
  }
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Every thread walks the same clients, so each client gets 6 × 3 = 18 attempts from six
    // threads at once.
    threads.emplace_back([&] {
      LookupConnection lookups;
      for (int round = 0; round < kRounds; ++round) {
        for (const std::wstring& mac : macs) {
          std::wstring name;
          if (proxy_->MACHasPendingPXE(lookups, mac, name) != kBootImage) ++wrong;
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  for (int c = 0; c < kClients; ++c) {
    const std::string text = Read(PxeLogs() / ("A41200C" + std::to_string(c) + ".pnd"));
    constexpr std::string_view kHead = "[attempts]\r\nremaining=";
    ASSERT_EQ(text.substr(0, kHead.size()), kHead) << text;
    const std::string count = text.substr(kHead.size());
    // The shortest whole tail is one digit plus "\r\n", which is 3 characters.
    ASSERT_GE(count.size(), 3u) << text;
    EXPECT_EQ(count.substr(count.size() - 2), "\r\n") << text;
    const int remaining = std::stoi(count);
    // If all 18 attempts are counted, the counter is created at 20 and lowered 17 times to 3 = 20
    // − 18 + 1. Lost decrements leave it higher, but never above 19.
    EXPECT_GE(remaining, 20 - kThreads * kRounds + 1);
    EXPECT_LE(remaining, 19);
  }
  // Only .pnd files may remain; any scratch file left by a counter write fails here.
  for (const auto& entry : std::filesystem::directory_iterator(PxeLogs())) {
    EXPECT_EQ(entry.path().extension(), ".pnd") << "left behind: " << entry.path();
  }
}

TEST_P(BootDecision, TheRowsBootNameIsOfferedCutToTheAskedSize) {
  AddImage(L"BOOT");
  // Setting PARAM1 overrides the default boot name seen in the first-boot test.
  db().execute(L"UPDATE PENDING SET PARAM1 = ?", {std::wstring(L"tolmira_7")});
  EXPECT_EQ(Decide(), kBootImage);
  EXPECT_EQ(bootName_, L"tolmira_7");
  // An asked size of 5 yields the first four characters, so "tolmira_7" becomes "tolm".
  EXPECT_EQ(proxy_->MACHasPendingPXE(kMac, bootName_, 5), kBootImage);
  EXPECT_EQ(bootName_, L"tolm");
}

TEST_P(BootDecision, LastAttemptEndsTheUpdateAsAnError) {
  AddImage(L"BOOT");
  // A counter at 1 makes this the last attempt. The client boots locally, the row turns ERROR, a
  // log row is written and the counter file is deleted.
  Write(Pending(), "[attempts]\r\nremaining=1\r\n");
  EXPECT_EQ(Decide(), kBootLocal);
  const auto row = Stored(kMac, kImage);
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(Text(row->STATUS), L"ERROR");
  EXPECT_TRUE(HasLogText(L"Update failed after maximum retries: Try Rebuilding Boot Floppies"));
  EXPECT_FALSE(std::filesystem::exists(Pending()));
}

TEST_P(BootDecision, LoginUpdateBootsTheImageAndBecomesScheduled) {
  AddImage(L"LOGIN");
  // A LOGIN update boots the image, turns the row SCHEDULED and keeps the counter file.
  EXPECT_EQ(Decide(), kBootImage);
  const auto row = Stored(kMac, kImage);
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(Text(row->UPDTYPE), L"SCHEDULED");
  EXPECT_TRUE(std::filesystem::exists(Pending()));
}

TEST_P(BootDecision, ImageLogEndsTheUpdate) {
  struct Case {
    const char* status;
    bool success;
  };
  for (const Case& c : {Case{"SUCCESS", true}, Case{"disk full", false}}) {
    SCOPED_TRACE(c.status);
    AddImage(L"BOOT");
    // A status of SUCCESS removes the client's package rows. Any other status, here "disk full",
    // marks an error and keeps them.
    InsertRow(L"CLSWPKGS", {{L"CLMACADD", std::wstring(kMac)}, {L"SWPKGNAM", std::wstring(L"Old")}});
    Write(Pending(), "[attempts]\r\nremaining=12\r\n");
    Write(Log(), std::string("[LOG]\r\nstatus=") + c.status + "\r\n");
    EXPECT_EQ(Decide(), kBootLocal);
    EXPECT_FALSE(std::filesystem::exists(Pending()));
    EXPECT_FALSE(std::filesystem::exists(Log()));
    const auto row = Stored(kMac, kImage);
    if (c.success) {
      EXPECT_FALSE(row.has_value());
      EXPECT_EQ(Count(L"CLSWPKGS", L"CLMACADD", kMac), 0);
    } else {
      ASSERT_TRUE(row.has_value());
      EXPECT_EQ(Text(row->STATUS), L"ERROR");
      EXPECT_TRUE(HasLogText(L" Client Re-Image Failed: Rebuild Boot Floppy "));
      EXPECT_EQ(Count(L"CLSWPKGS", L"CLMACADD", kMac), 1);
    }
    // Decide already removed both files. Emptying these tables lets the second case start as the
    // first did.
    db().execute(L"DELETE FROM PENDING", {});
    db().execute(L"DELETE FROM CLSWPKGS", {});
  }
}

TEST_P(BootDecision, MissingStatusFolderGivesNoReply) {
  AddImage(L"BOOT");
  std::filesystem::remove_all(PxeLogs());
  // With no status folder the result is kNoPendingFile, not a local boot.
  EXPECT_EQ(Decide(), kNoPendingFile);
}

TEST_P(BootDecision, SettingsFailures) {
  AddImage(L"BOOT");
  std::filesystem::remove(DbIni());
  // The proxy was built in SetUp, so it reads db.ini only when it decides; removing it now is
  // enough.
  EXPECT_EQ(Decide(), kBootLocal) << "without db.ini the client boots locally";

  WriteDbIni("ORACLE", "x");
  ProxyDatabase oracle(DbIni());
  tag_DBINFO info{};
  // ReadDbIni refuses the ORACLE engine.
  EXPECT_FALSE(oracle.ReadDbIni(info, true));

  // Each engine gets a target that cannot be opened, and the lookup reports kDatabaseError.
  if (engine() == tolmira::odbc::Engine::sqlite) {
    WriteDbIni("SQLITE", (database().folder() / "missing.db").string());
  } else {
    WriteDbIni("POSTGRESQL", "127.0.0.1:1/none");
  }
  ProxyDatabase unreachable(DbIni());
  std::wstring name;
  EXPECT_EQ(unreachable.MACHasPendingPXE(kMac, name), kDatabaseError);
}

TEST_P(BootDecision, MasterRepositoryPathIsCachedWithABackslash) {
  EXPECT_TRUE(proxy_->RefreshMasterRepositoryPath());
  // A trailing backslash is added to the stored path, and the value is cached. SetMasterPath stays
  // unseen until RefreshMasterRepositoryPath runs again.
  EXPECT_EQ(proxy_->GetMasterRepositoryPath(0, false), L"\\\\Server\\Share\\");
  SetMasterPath(L"\\\\Other\\Share");
  EXPECT_EQ(proxy_->GetMasterRepositoryPath(0, false), L"\\\\Server\\Share\\");
  EXPECT_TRUE(proxy_->RefreshMasterRepositoryPath());
  EXPECT_EQ(proxy_->GetMasterRepositoryPath(0, false), L"\\\\Other\\Share\\");
}

// A terminal waits for the answer that follows a lookup's writes ("Update
// started", a LOGIN row made SCHEDULED): the lookups' handle commits without
// waiting for the disk, whatever the server's own setting. Its reads by key,
// thousands a second, keep their plans where other handles plan each run.
TEST_P(BootDecision, LookupsCommitWithoutWaitingForTheDiskAndKeepTheirPlans) {
  LookupConnection lookups;
  tag_DBINFO info{};
  ASSERT_TRUE(proxy_->ReadDbIni(info, false) && lookups.Open(info));
  // DBManager maps the lookup handle to its CNTDatabase, whose connection is queried directly.
  const std::shared_ptr<CNTDatabase> handle = DBManager().GetDatabase(lookups.get());
  ASSERT_TRUE(handle && handle->GetConnection());
  // SQLite's NORMAL (1) syncs a WAL database at its checkpoints only.
  const wchar_t* unsynced =
      engine() == tolmira::odbc::Engine::sqlite
          ? L"PRAGMA synchronous"
          : L"SELECT CASE WHEN setting = 'off' AND source = 'session' THEN 1 ELSE 0 END FROM pg_settings "
            L"WHERE name = 'synchronous_commit'";
  // Both queries return 1 when the setting holds: SQLite's synchronous is 1, and on PostgreSQL
  // synchronous_commit is off and set for the session.
  EXPECT_EQ(handle->GetConnection()->query_int64(unsynced), 1);
  if (engine() == tolmira::odbc::Engine::postgresql) {
    EXPECT_EQ(handle->GetConnection()->query_int64(
                  L"SELECT CASE WHEN current_setting('plan_cache_mode') = 'auto' THEN 1 ELSE 0 END"),
              1);
  }
}

// TEST_P runs these tests once for each engine this macro instantiates.
TOLMIRA_DB_TEST_SUITE(BootDecision);

// This subclass exists so the test below runs on PostgreSQL only, which pg_terminate_backend
// needs.
class BootDecisionAfterLostConnection : public BootDecision {};

// The lookups share one connection; when the server ends it, the lookup
// that finds out connects again and asks again.
TEST_P(BootDecisionAfterLostConnection, TheLookupThatFindsItLostConnectsAgain) {
  InsertRow(L"CLIENTS", {{L"CLMACADD", std::wstring(kMac)}});
  ASSERT_EQ(Decide(), kBootLocal);
  // The proxy's session is the newest one of the test database.
  const auto ended = db().query_int64(
      L"SELECT CAST(pg_terminate_backend(pid, 60000) AS INTEGER) FROM pg_stat_activity "
      L"WHERE datname = current_database() AND pid <> pg_backend_pid() ORDER BY backend_start DESC LIMIT 1");
  // Exactly one session must end. The timeout of 60000 ms waits for it to close before the
  // function returns true, cast to 1.
  ASSERT_EQ(ended, 1);
  // The first decision finds the connection lost and connects again. The second shows the new
  // connection is kept.
  EXPECT_EQ(Decide(), kBootLocal);
  EXPECT_EQ(Decide(), kBootLocal);
}

TOLMIRA_DB_TEST_SUITE_ON(BootDecisionAfterLostConnection, tolmira::odbc::Engine::postgresql);

}  // namespace
