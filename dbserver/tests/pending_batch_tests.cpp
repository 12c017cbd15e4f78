// A distribution's batch of clients (SetPendingUpdateBatch), on both
// engines: each client's updates stand together or not at all, whatever
// refuses them (the checks of a record, the right to reschedule, the
// database), and nothing of a batch stands when the batch cannot be written.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <utility>
#include <vector>

#include "dbserver/tests/support/audit_rows.h"
#include "dbserver/tests/support/gorvantrel_test.h"
#include "platform/odbc/connection.h"
#include "platform/odbc/statement/statement.h"
#include "platform/text/format.h"
#include "platform/text/text.h"
#include "testing/db/refused_writes.h"

namespace gorvantrel::testing {
namespace {

namespace odbc = tolmira::odbc;
using tolmira::time::DateTime;

tag_UPDATEINFO Update(const std::wstring& mac, const std::wstring& package, int type = UPDATE_DEMAND) {
  tag_UPDATEINFO update;
  update.CLMACADD = mac;
  update.SWPKGNAM = package;
  update.UPDTYPE = type;
  return update;
}

// A SCHEDULED update whose time is missing (NULL).
tag_UPDATEINFO WithoutTime(const std::wstring& mac, const std::wstring& package) {
  tag_UPDATEINFO update = Update(mac, package, UPDATE_SCHEDULED);
  update.SCHDATETIME = tolmira::time::DateTime::null();
  return update;
}

CLIENTUPDATES Client(std::list<tag_UPDATEINFO> updates) {
  CLIENTUPDATES client;
  client.UPDATES = std::move(updates);
  return client;
}

// A client's MAC by its number.
std::wstring Mac(int client) { return L"0C000000000" + std::to_wstring(client); }

class PendingBatchTest : public AdminAndClerkTest {
 protected:
  // Each PENDING row as "MAC PACKAGE TYPE ORDER", by client and order.
  std::vector<std::wstring> Rows() {
    std::vector<std::wstring> rows;
    odbc::Statement query(sql(), L"SELECT CLMACADD, SWPKGNAM, UPDTYPE, \"ORDER\" FROM PENDING ORDER BY CLMACADD, "
                                 L"\"ORDER\"");
    query.execute();
    while (query.fetch()) {
      rows.push_back(query.get_text(1).value_or(L"") + L" " + query.get_text(2).value_or(L"") + L" " +
                     query.get_text(3).value_or(L"") + L" " + std::to_wstring(query.get_int32(4).value_or(-1)));
    }
    return rows;
  }

  // The audit rows as "ACTION MAC PACKAGE", oldest first.
  std::vector<std::wstring> Audit() {
    std::vector<std::wstring> rows;
    for (const LoggedRow& row : LoggedRows(sql())) {
      rows.push_back(row.action.value_or(L"") + L" " + row.mac.value_or(L"") + L" " + row.package.value_or(L""));
    }
    return rows;
  }

  // Every client's outcome as "SCHEDULED" or "REFUSED index: text".
  static std::vector<std::wstring> Outcomes(const std::list<CLIENTUPDATES>& batch) {
    std::vector<std::wstring> outcomes;
    for (const CLIENTUPDATES& client : batch) {
      outcomes.push_back(client.SCHEDULED ? L"SCHEDULED"
                                          : L"REFUSED " + std::to_wstring(client.REFUSED) + L": " + client.ERRTEXT);
    }
    return outcomes;
  }

  BOOL Send(std::list<CLIENTUPDATES>& batch) { return server().SetPendingUpdateBatch(db(), &batch); }
};

TEST_P(PendingBatchTest, EveryClientGetsItsUpdatesAfterThoseItHadWithTheirAuditRows) {
  sql().execute(L"INSERT INTO PENDING (CLMACADD, SWPKGNAM, \"ORDER\", UPDTYPE, STATUS) "
                L"VALUES (?, 'Older', 1, 'LOGIN', 'PENDING')",
                {Mac(2)});
  std::list<CLIENTUPDATES> batch{Client({Update(Mac(1), L"Writer"), Update(Mac(1), L"ICALab")}),
                                 Client({Update(Mac(2), L"Writer"), Update(Mac(2), L"ICALab")})};
  ASSERT_TRUE(Send(batch)) << LastError();
  EXPECT_EQ(Outcomes(batch), (std::vector<std::wstring>{L"SCHEDULED", L"SCHEDULED"}));
  EXPECT_EQ(Rows(), (std::vector<std::wstring>{Mac(1) + L" Writer DEMAND 1", Mac(1) + L" ICALab DEMAND 2",
                                              Mac(2) + L" Older LOGIN 1", Mac(2) + L" Writer DEMAND 2",
                                              Mac(2) + L" ICALab DEMAND 3"}));
  EXPECT_EQ(Audit(), (std::vector<std::wstring>{
                         L"Scheduled update " + Mac(1) + L" Writer", L"Scheduled update " + Mac(1) + L" ICALab",
                         L"Scheduled update " + Mac(2) + L" Writer", L"Scheduled update " + Mac(2) + L" ICALab"}));
  EXPECT_EQ(LoggedRows(sql()).front().user, L"admin");
}

// A batch with more rows than one statement writes: every client's rows
// in their order after the ones it had, whichever read found those.
TEST_P(PendingBatchTest, ABatchLargerThanOneStatementWritesEveryRowInOrder) {
  constexpr int kClients = 260;  // two updates each
  const auto mac = [](int client) { return tolmira::text::format(L"0D%010X", client); };
  std::list<CLIENTUPDATES> batch;
  std::vector<std::wstring> expected;
  // Every other client has a row already, all stored by one statement.
  std::wstring older = L"INSERT INTO PENDING (CLMACADD, SWPKGNAM, \"ORDER\", UPDTYPE, STATUS) VALUES ";
  std::vector<odbc::Value> olderMacs;
  for (int client = 0; client < kClients; ++client) {
    const bool hadOne = client % 2 == 1;
    if (hadOne) {
      older += olderMacs.empty() ? L"(?, 'Older', 1, 'LOGIN', 'PENDING')" : L", (?, 'Older', 1, 'LOGIN', 'PENDING')";
      olderMacs.emplace_back(mac(client));
      expected.push_back(mac(client) + L" Older LOGIN 1");
    }
    batch.push_back(Client({Update(mac(client), L"Writer"), Update(mac(client), L"ICALab")}));
    expected.push_back(mac(client) + L" Writer DEMAND " + std::to_wstring(hadOne ? 2 : 1));
    expected.push_back(mac(client) + L" ICALab DEMAND " + std::to_wstring(hadOne ? 3 : 2));
  }
  sql().execute(older, olderMacs);
  ASSERT_TRUE(Send(batch)) << LastError();
  EXPECT_EQ(Outcomes(batch), std::vector<std::wstring>(kClients, L"SCHEDULED"));
  EXPECT_EQ(Rows(), expected);
  EXPECT_EQ(LoggedRows(sql()).size(), 2u * kClients);
}

// Each way a client can be refused, in a batch with a client that is not:
// the refused client keeps nothing of the batch, the others get theirs.
TEST_P(PendingBatchTest, ARefusedClientGetsNoneOfItsUpdatesAndTheOthersGetTheirs) {
  const std::wstring other = Mac(9);
  struct Case {
    const char* name;
    std::wstring user;
    std::list<tag_UPDATEINFO> refused;
    int at;            // the update refused
    std::wstring why;  // within the refusal's text
  };
  const std::vector<Case> cases = {
      {"a record without a package", L"admin", {Update(Mac(1), L"Writer"), Update(Mac(1), L"")}, 1,
       L"Client Mac address or software package name can not be empty"},
      {"a scheduled update without a time", L"admin",
       {Update(Mac(1), L"Writer"), WithoutTime(Mac(1), L"ICALab")}, 1,
       L"A scheduled update needs a valid date and time"},
      {"a reschedule without the right", L"clerk", {Update(Mac(1), L"Writer"), Update(Mac(1), L"Stored")}, 1,
       L"clerk does not has the right to view/modify updates"},
      // The database does not say which of the client's rows it refused.
      {"a row the database refuses", L"admin", {Update(Mac(1), L"Writer"), Update(Mac(1), L"Refused")}, 0,
       L"no Refused here"},
  };
  tolmira::testing::refuse_writes(sql(), engine(), L"refuse_package", L"INSERT", L"PENDING", L"no Refused here",
                                  L"NEW.SWPKGNAM = 'Refused'");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sql().execute(L"DELETE FROM PENDING");
    sql().execute(L"DELETE FROM LOG");
    sql().execute(L"INSERT INTO PENDING (CLMACADD, SWPKGNAM, \"ORDER\", UPDTYPE, STATUS) "
                  L"VALUES (?, 'Stored', 1, 'DEMAND', 'PENDING')",
                  {Mac(1)});
    server().SetUser(c.user);
    std::list<CLIENTUPDATES> batch{Client({Update(other, L"Writer")}), Client(c.refused),
                                   Client({Update(other + L"1", L"Writer")})};
    ASSERT_TRUE(Send(batch)) << LastError();
    const std::vector<std::wstring> outcomes = Outcomes(batch);
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[0], L"SCHEDULED");
    EXPECT_TRUE(outcomes[1].starts_with(L"REFUSED " + std::to_wstring(c.at) + L": ") &&
                outcomes[1].find(c.why) != std::wstring::npos)
        << tolmira::text::narrow(outcomes[1]);
    EXPECT_EQ(outcomes[2], L"SCHEDULED");
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{Mac(1) + L" Stored DEMAND 1", other + L" Writer DEMAND 1",
                                                other + L"1 Writer DEMAND 1"}));
    EXPECT_EQ(Audit(), (std::vector<std::wstring>{L"Scheduled update " + other + L" Writer",
                                                 L"Scheduled update " + other + L"1 Writer"}));
  }
}

// The same client and package twice: the second reschedules the row the
// first added, as two calls one after the other would; letter case does
// not make another package.
TEST_P(PendingBatchTest, AnUpdateNamedAgainInTheBatchReschedulesItsRow) {
  const DateTime due(2031, 5, 6, 13, 30);
  tag_UPDATEINFO later = Update(Mac(1), L"WRITER", UPDATE_SCHEDULED);
  later.SCHDATETIME = due;
  std::list<CLIENTUPDATES> batch{Client({Update(Mac(1), L"Writer"), later, Update(Mac(1), L"ICALab")})};
  ASSERT_TRUE(Send(batch)) << LastError();
  EXPECT_EQ(Outcomes(batch), std::vector<std::wstring>{L"SCHEDULED"});
  EXPECT_EQ(Rows(), (std::vector<std::wstring>{Mac(1) + L" Writer SCHEDULED 1", Mac(1) + L" ICALab DEMAND 2"}));
  EXPECT_EQ(LoggedActions(sql()),
            (std::vector<std::wstring>{L"Scheduled update",
                                       L"Rescheduled update originally scheduled for \"Now\" to \"05/06/2031 01:30 PM\"",
                                       L"Scheduled update"}));
}

// A package named in other letters beyond ASCII is the stored row's, or one
// named before in the batch, where the database folds every letter
// (PostgreSQL under a UTF-8 character type): it reschedules that row. Where
// the database folds the ASCII letters only (SQLite, PostgreSQL under C) it
// is a package of its own and gets a row of its own. No client is refused.
TEST_P(PendingBatchTest, APackageIsTheRowTheDatabaseComparesItWith) {
  const std::wstring upper = L"case\u03a9";
  const std::wstring lower = L"case\u03c9";
  sql().execute(L"INSERT INTO PENDING (CLMACADD, SWPKGNAM, \"ORDER\", UPDTYPE, STATUS) "
                L"VALUES (?, ?, 1, 'LOGIN', 'PENDING')",
                {Mac(1), upper});
  std::list<CLIENTUPDATES> batch{Client({Update(Mac(1), lower)}),
                                 Client({Update(Mac(2), upper), Update(Mac(2), lower)})};
  ASSERT_TRUE(Send(batch)) << LastError();
  EXPECT_EQ(Outcomes(batch), (std::vector<std::wstring>{L"SCHEDULED", L"SCHEDULED"}));
  if (folds_ascii_letters_only()) {
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{
                          Mac(1) + L" " + upper + L" LOGIN 1", Mac(1) + L" " + lower + L" DEMAND 2",
                          Mac(2) + L" " + upper + L" DEMAND 1", Mac(2) + L" " + lower + L" DEMAND 2"}));
  } else {
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{Mac(1) + L" " + upper + L" DEMAND 1",
                                                Mac(2) + L" " + upper + L" DEMAND 1"}));
  }
}

// Another connection holds the write lock past the wait: nothing of the
// batch is written, and the entries say so.
TEST_P(PendingBatchTest, ABatchThatCannotBeWrittenLeavesNothing) {
  std::unique_ptr<odbc::Connection> holder = connect();
  holder->begin();
  if (engine() == odbc::Engine::sqlite) {
    holder->execute(L"UPDATE PARAMTR SET DBNAME = DBNAME");
  } else {
    holder->execute(L"LOCK TABLE PENDING IN EXCLUSIVE MODE");
  }
  std::unique_ptr<DbConnection> impatient = OpenConnection();
  std::list<CLIENTUPDATES> batch{Client({Update(Mac(1), L"Writer")}), Client({Update(Mac(2), L"Writer")})};
  EXPECT_FALSE(server().SetPendingUpdateBatch(impatient.get(), &batch));
  EXPECT_FALSE(LastError().empty());
  EXPECT_EQ(Outcomes(batch), (std::vector<std::wstring>{L"REFUSED 0: ", L"REFUSED 0: "}));
  holder->rollback();
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(LoggedActions(sql()).empty());
}

// An audit log that cannot be written leaves the updates standing, as for
// one update.
TEST_P(PendingBatchTest, UpdatesStandWithoutTheAuditRowsTheLogRefuses) {
  BreakAuditLog(sql());
  std::list<CLIENTUPDATES> batch{Client({Update(Mac(1), L"Writer")}), Client({Update(Mac(2), L"Writer")})};
  ASSERT_TRUE(Send(batch));
  EXPECT_EQ(Outcomes(batch), (std::vector<std::wstring>{L"SCHEDULED", L"SCHEDULED"}));
  EXPECT_EQ(LastError(), L" Failed to open Log recordset.");
  EXPECT_EQ(Rows(), (std::vector<std::wstring>{Mac(1) + L" Writer DEMAND 1", Mac(2) + L" Writer DEMAND 1"}));
}

TEST_P(PendingBatchTest, TheBatchNeedsItsListAndAUser) {
  EXPECT_FALSE(server().SetPendingUpdateBatch(db(), nullptr));
  EXPECT_EQ(LastError(), L"Invalid update list pointer");
  server().SetUser(L"");
  std::list<CLIENTUPDATES> batch{Client({Update(Mac(1), L"Writer")})};
  EXPECT_FALSE(Send(batch));
  EXPECT_EQ(LastError(), L"User name not known!");
  EXPECT_TRUE(Rows().empty());
}

}  // namespace

TOLMIRA_DB_TEST_SUITE_WITH_C_CTYPE(PendingBatchTest);

}  // namespace gorvantrel::testing
