// A distribution killed half-way, on both engines: the wizard's scheduling
// path in a program of its own (distribution_kill_child), killed with
// SIGKILL at a random moment of a random batch, again and again, then run
// to its end. After every kill each client has both of its updates, with
// one audit row each, or none of them, and what stands is whole batches;
// after the last run every client has them once.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/odbc/connect/connection_string.h"
#include "platform/odbc/statement/statement.h"
#include "platform/text/format.h"
#include "platform/text/text.h"
#include "testing/console/installed_database_server.h"
#include "testing/db/db_fixture.h"
#include "testing/process/child_process.h"
#include "testing/temp_root.h"

namespace distribution_testing {
namespace {

namespace odbc = tolmira::odbc;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Smaller batches than the Create step's (UpdateBatch.h) keep the runs
// short under the sanitizers; the batches are written alike.
constexpr int kClients = 200;
constexpr int kClientsPerBatch = 50;
constexpr int kBatches = kClients / kClientsPerBatch;
constexpr int kKills = 4;
constexpr auto kLineWait = 120s;

std::string Mac(int client) { return tolmira::text::narrow(tolmira::text::format(L"0B%010X", client)); }

class DistributionKill : public tolmira::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (HasFatalFailure()) return;
    create_schema();
    db().execute(L"INSERT INTO PERMISS (USERID, ADMIN, SWMGR, VIEWNAME) VALUES ('admin', 1, 1, 'All Clients')");
    quillane_testing::InstallDatabaseServer(GORVANTREL_FILE, root_.path());
  }

  std::vector<std::string> ChildArguments() const {
    const auto attributes = odbc::parse_connection_string(database().connection_string());
    const auto attribute = [&](const wchar_t* name) {
      return tolmira::text::narrow(odbc::find_attribute(attributes, name).value_or(L""));
    };
    std::vector<std::string> argv{DISTRIBUTION_KILL_CHILD, std::to_string(kClients),
                                  std::to_string(kClientsPerBatch), "admin"};
    if (engine() == odbc::Engine::sqlite) {
      argv.insert(argv.end(), {"sqlite", attribute(L"Database")});
    } else {
      argv.insert(argv.end(), {"postgresql", attribute(L"Servername") + ":" + attribute(L"Port") + "/" +
                                                 attribute(L"Database"),
                               attribute(L"UID"), attribute(L"PWD")});
    }
    return argv;
  }

  // Each client's PENDING rows, as "PACKAGE ORDER" texts.
  std::map<std::string, std::set<std::string>> Booked() {
    std::map<std::string, std::set<std::string>> booked;
    odbc::Statement rows(db(), L"SELECT CLMACADD, SWPKGNAM, \"ORDER\" FROM PENDING");
    rows.execute();
    while (rows.fetch()) {
      booked[tolmira::text::narrow(rows.get_text(1).value_or(L""))].insert(
          tolmira::text::narrow(rows.get_text(2).value_or(L"")) + " " + std::to_string(rows.get_int32(3).value_or(-1)));
    }
    return booked;
  }

  // How many "Scheduled update" rows the audit log holds for each client
  // and package ("MAC PACKAGE").
  std::map<std::string, int> Audited() {
    std::map<std::string, int> audited;
    odbc::Statement rows(db(), L"SELECT CLMACADD, SWPKGNAM FROM LOG WHERE ACTION = 'Scheduled update'");
    rows.execute();
    while (rows.fetch()) {
      ++audited[tolmira::text::narrow(rows.get_text(1).value_or(L"") + L" " + rows.get_text(2).value_or(L""))];
    }
    return audited;
  }

  // Every client has both updates, first Writer then ICALab, each with one
  // audit row, or none of them; the clients that have them are whole
  // batches. Returns how many batches stand.
  int ExpectWholeClientsAndBatches() {
    const std::map<std::string, std::set<std::string>> booked = Booked();
    const std::map<std::string, int> audited = Audited();
    const std::set<std::string> both{"Writer 1", "ICALab 2"};
    int batches = 0;
    for (int batch = 0; batch < kBatches; ++batch) {
      int clients = 0;
      for (int client = batch * kClientsPerBatch; client < (batch + 1) * kClientsPerBatch; ++client) {
        const std::string mac = Mac(client);
        const auto rows = booked.find(mac);
        if (rows == booked.end()) {
          EXPECT_EQ(audited.count(mac + " Writer") + audited.count(mac + " ICALab"), 0u) << mac;
          continue;
        }
        ++clients;
        EXPECT_EQ(rows->second, both) << mac << " is half-booked or booked twice";
        for (const char* package : {" Writer", " ICALab"}) {
          const auto rowsAudited = audited.find(mac + package);
          EXPECT_EQ(rowsAudited == audited.end() ? 0 : rowsAudited->second, 1) << mac << package;
        }
      }
      EXPECT_TRUE(clients == 0 || clients == kClientsPerBatch) << "batch " << batch << " stands for " << clients;
      if (clients == kClientsPerBatch) ++batches;
    }
    EXPECT_EQ(booked.size(), static_cast<std::size_t>(batches * kClientsPerBatch)) << "rows outside the clients";
    return batches;
  }

  tolmira::testing::TempRoot root_;
};

TEST_P(DistributionKill, AKilledDistributionLeavesEachClientBookedOnceOrNotAtAll) {
  const unsigned seed = std::random_device()();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  // How long a batch took so far: the kills fall anywhere within one.
  Clock::duration batchTime = 100ms;
  int killedWhileWriting = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    const int victim = std::uniform_int_distribution<int>(0, kBatches - 1)(random);
    SCOPED_TRACE("kill " + std::to_string(kill) + " in batch " + std::to_string(victim));
    tolmira::testing::ChildProcess child(ChildArguments());
    ASSERT_EQ(child.read_line(kLineWait), "started");
    Clock::time_point lineTime = Clock::now();
    for (int batch = 0; batch < victim; ++batch) {
      ASSERT_EQ(child.read_line(kLineWait), "batch " + std::to_string(batch));
      batchTime = Clock::now() - lineTime;
      lineTime = Clock::now();
    }
    const auto moment = std::uniform_int_distribution<long long>(
        0, std::chrono::duration_cast<std::chrono::microseconds>(batchTime).count())(random);
    std::this_thread::sleep_for(std::chrono::microseconds(moment));
    const int status = child.kill_now();
    if (WIFSIGNALED(status)) ++killedWhileWriting;
    const int standing = ExpectWholeClientsAndBatches();
    EXPECT_GE(standing, victim) << "the batches written before the kill stand";
    if (HasFailure()) return;
  }
  EXPECT_GT(killedWhileWriting, 0) << "every run ended before its kill";

  tolmira::testing::ChildProcess last(ChildArguments());
  const std::optional<int> status = last.wait(kLineWait);
  ASSERT_TRUE(status);
  EXPECT_EQ(tolmira::testing::exit_code(*status), 0);
  EXPECT_EQ(ExpectWholeClientsAndBatches(), kBatches);
}

TOLMIRA_DB_TEST_SUITE(DistributionKill);

}  // namespace
}  // namespace distribution_testing
