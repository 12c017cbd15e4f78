// Pending updates: scheduling, rescheduling, listing and deleting, on both engines.
#include <gtest/gtest.h>

#include <list>
#include <optional>
#include <string>
#include <vector>

#include "dbserver/operations/AuditRow.h"
#include "dbserver/tests/support/audit_rows.h"
#include "dbserver/tests/support/gorvantrel_test.h"
#include "platform/odbc/statement/statement.h"
#include "platform/odbc/statement/value_text.h"

namespace gorvantrel::testing {
namespace {

namespace odbc = tolmira::odbc;
using tolmira::time::DateTime;

// The client that Update and the helpers use unless a MAC is given.
constexpr const wchar_t* kMac = L"00A0B0C0D0E0";
// Refusal suffix; the server puts the user's name in front of it.
constexpr const wchar_t* kNoRight = L" does not has the right to view/modify updates";

// A PENDING row as stored.
struct StoredUpdate {
  std::optional<std::int32_t> order;
  std::optional<std::wstring> type;
  DateTime scheduled;
  DateTime created;
  std::optional<std::wstring> creator;
  DateTime changed;
  std::optional<std::wstring> changer;
  std::optional<std::wstring> status;
  std::optional<std::wstring> error;
  std::optional<std::int32_t> maxPost;
  std::optional<std::int32_t> tries;
  DateTime suspendedTill;
};

// Maps a NULL timestamp to DateTime::null, so a missing time is checked by its status rather than
// by failing.
DateTime ToDate(const std::optional<odbc::Timestamp>& when) {
  return when ? DateTime::from_sql(*when) : DateTime::null();
}

// A default-built DateTime is given unless a time is passed, and MAXPOST defaults to 0.
tag_UPDATEINFO Update(const std::wstring& package, int type, DateTime scheduled = {}, std::int32_t maxPost = 0) {
  tag_UPDATEINFO update;
  update.CLMACADD = kMac;
  update.SWPKGNAM = package;
  update.UPDTYPE = type;
  update.SCHDATETIME = scheduled;
  update.MAXPOST = maxPost;
  return update;
}

class PendingTest : public AdminAndClerkTest {
 protected:
  // planner is a non-admin user granted MODPEND; the rights test shows clerk is refused where
  // planner and admin are not.
  void SetUp() override {
    AdminAndClerkTest::SetUp();
    AddUser(L"planner", false);
    sql().execute(L"UPDATE PERMISS SET MODPEND = 1 WHERE USERID = 'planner'");
  }

  // Returns nullopt when the client has no row for the package; only the first row fetched is
  // read.
  std::optional<StoredUpdate> Stored(const std::wstring& package, const std::wstring& mac = kMac) {
    odbc::Statement row(sql(),
                        L"SELECT \"ORDER\", UPDTYPE, SCHDATETIME, CRTDATETIME, CRTUSER, LCDATETIME, LCUSER, STATUS, "
                        L"ERRDESC, MAXPOST, TIMESTRIED, SUSPENDTILL FROM PENDING WHERE CLMACADD = ? AND SWPKGNAM = ?");
    row.execute({mac, package});
    if (!row.fetch()) return std::nullopt;
    return StoredUpdate{row.get_int32(1),  row.get_text(2),  ToDate(row.get_timestamp(3)), ToDate(row.get_timestamp(4)),
                        row.get_text(5),   ToDate(row.get_timestamp(6)), row.get_text(7), row.get_text(8),
                        row.get_text(9),   row.get_int32(10), row.get_int32(11), ToDate(row.get_timestamp(12))};
  }

  // Packages of a client by [ORDER].
  std::vector<std::pair<std::wstring, std::int32_t>> Orders(const std::wstring& mac = kMac) {
    odbc::Statement rows(sql(), L"SELECT SWPKGNAM, \"ORDER\" FROM PENDING WHERE CLMACADD = ? ORDER BY \"ORDER\"");
    rows.execute({mac});
    std::vector<std::pair<std::wstring, std::int32_t>> orders;
    while (rows.fetch()) orders.emplace_back(rows.get_text(1).value(), rows.get_int32(2).value_or(-1));
    return orders;
  }

  // Writes a row directly, bypassing the server's checks and audit, with admin as creator and
  // PENDING as status. The scheduled time defaults to NULL.
  void AddPending(const std::wstring& mac, const std::wstring& package, const std::wstring& type, std::int32_t order,
                  const DateTime& created, const DateTime& scheduled = DateTime::null()) {
    sql().execute(
        L"INSERT INTO PENDING (CLMACADD, SWPKGNAM, \"ORDER\", UPDTYPE, SCHDATETIME, CRTDATETIME, CRTUSER, STATUS) "
        L"VALUES (?, ?, ?, ?, ?, ?, 'admin', 'PENDING')",
        {mac, package, order, type, odbc::Value(scheduled.to_sql()), odbc::Value(created.to_sql())});
  }

  BOOL Set(const tag_UPDATEINFO& update) { return server().SetPendingUpdate(db(), &update); }
  // Builds a DEMAND record for kMac and the package, and passes that to the delete.
  BOOL Delete(const std::wstring& package) {
    const tag_UPDATEINFO update = Update(package, UPDATE_DEMAND);
    return server().DeletePendingUpdate(db(), &update);
  }
};

// ---- Scheduling.

TEST_P(PendingTest, EachUpdateTypeIsStoredWithItsWordAndSchedule) {
  const DateTime due(2027, 1, 2, 15, 4);
  struct Case {
    int type;
    const wchar_t* word;
    bool scheduled;
  };
  const Case cases[] = {{UPDATE_DEMAND, L"DEMAND", false},
                        {UPDATE_SCHEDULED, L"SCHEDULED", true},
                        {UPDATE_LOGIN, L"LOGIN", false},
                        {UPDATE_BOOT, L"BOOT", false}};
  // Each new package for kMac gets the next order, so the four cases expect 1, 2, 3 and 4.
  std::int32_t order = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    const std::wstring package = std::wstring(L"pkg-") + c.word;
    // before and after bracket the call, so an unscheduled update's time must fall within the
    // call.
    const DateTime before = DateTime::now();
    ASSERT_TRUE(Set(Update(package, c.type, due, 7))) << LastError();
    const DateTime after = DateTime::now();
    const std::optional<StoredUpdate> row = Stored(package);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->type, c.word);
    if (c.scheduled) {
      EXPECT_EQ(row->scheduled, due);
    } else {
      // Due when written.
      EXPECT_LE(before, row->scheduled);
      EXPECT_LE(row->scheduled, after);
    }
    EXPECT_EQ(row->created, row->changed);
    EXPECT_LE(before, row->created);
    EXPECT_EQ(row->order, ++order);
    EXPECT_EQ(row->creator, L"admin");
    EXPECT_EQ(row->changer, L"admin");
    EXPECT_EQ(row->status, L"PENDING");
    // ERRDESC is written as a single space, not as empty text or NULL.
    EXPECT_EQ(row->error, L" ");
    EXPECT_EQ(row->maxPost, 7);
    // TIMESTRIED is NULL on a new row but becomes 0 after a reschedule.
    EXPECT_EQ(row->tries, std::nullopt);
    EXPECT_EQ(row->suspendedTill.status(), DateTime::Status::null);
  }
  // Each of the four cases writes one "Scheduled update" row; the first carries the MAC, the
  // package, the user and error code 0.
  EXPECT_EQ(LoggedActions(sql()), std::vector<std::wstring>(4, L"Scheduled update"));
  const std::vector<LoggedRow> logged = LoggedRows(sql());
  EXPECT_EQ(logged[0].mac, kMac);
  EXPECT_EQ(logged[0].package, L"pkg-DEMAND");
  EXPECT_EQ(logged[0].user, L"admin");
  EXPECT_EQ(logged[0].errorCode, 0);
}

TEST_P(PendingTest, ARescheduleKeepsCreationAndOrderAndAuditsOldAndNewSchedule) {
  const DateTime created(2020, 5, 6, 7, 8, 9);
  const DateTime due(2027, 1, 2, 15, 4);
  struct Case {
    int from;
    int to;
    const wchar_t* audit;
  };
  // DEMAND shows as "Now", LOGIN and BOOT both as "Next Boot", and SCHEDULED as its time:
  // 2027-01-02 15:04 shows as "01/02/2027 03:04 PM".
  const Case cases[] = {
      {UPDATE_DEMAND, UPDATE_SCHEDULED, L"Rescheduled update originally scheduled for \"Now\" to \"01/02/2027 03:04 PM\""},
      {UPDATE_SCHEDULED, UPDATE_LOGIN, L"Rescheduled update originally scheduled for \"01/02/2027 03:04 PM\" to \"Next Boot\""},
      {UPDATE_LOGIN, UPDATE_BOOT, L"Rescheduled update originally scheduled for \"Next Boot\" to \"Next Boot\""},
      {UPDATE_BOOT, UPDATE_DEMAND, L"Rescheduled update originally scheduled for \"Next Boot\" to \"Now\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.audit);
    server().SetUser(L"admin");
    ASSERT_TRUE(Set(Update(L"pkg", c.from, due)));
    // Another update first, so that the order to keep is not 1; the services
    // meanwhile failed the update.
    sql().execute(L"UPDATE PENDING SET \"ORDER\" = 5, CRTDATETIME = ?, STATUS = 'ERROR', TIMESTRIED = 3, "
                  L"ERRDESC = 'boom'",
                  {odbc::Value(created.to_sql())});
    // Turns every log option on and clears LOG, so only the reschedule's audit row is counted.
    SetAllLogOptions(sql(), true);
    sql().execute(L"DELETE FROM LOG");

    server().SetUser(L"planner");
    const DateTime before = DateTime::now();
    ASSERT_TRUE(Set(Update(L"pkg", c.to, due, 2))) << LastError();
    const std::optional<StoredUpdate> row = Stored(L"pkg");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->created, created);
    EXPECT_EQ(row->creator, L"admin");
    EXPECT_EQ(row->order, 5);
    EXPECT_EQ(row->changer, L"planner");
    EXPECT_LE(before, row->changed);
    EXPECT_EQ(row->suspendedTill, row->changed);
    EXPECT_EQ(row->tries, 0);
    EXPECT_EQ(row->status, L"PENDING");
    EXPECT_EQ(row->error, L" ");
    EXPECT_EQ(row->maxPost, 2);
    EXPECT_EQ(LoggedActions(sql()), std::vector<std::wstring>{c.audit});
    EXPECT_EQ(LoggedRows(sql())[0].user, L"planner");
    // Emptying PENDING makes the next case's first Set an add rather than a reschedule.
    sql().execute(L"DELETE FROM PENDING");
  }
}

// With kLogSchedUpd off the add logs nothing; with kLogModUpd off as well, the reschedule to LOGIN
// and the delete also log nothing.
TEST_P(PendingTest, AuditRowsFollowTheirOwnCategories) {
  SetAllLogOptions(sql(), true);
  SetLogOption(sql(), kLogSchedUpd, false);
  ASSERT_TRUE(Set(Update(L"pkg", UPDATE_DEMAND)));
  EXPECT_TRUE(LoggedActions(sql()).empty());
  SetLogOption(sql(), kLogModUpd, false);
  ASSERT_TRUE(Set(Update(L"pkg", UPDATE_LOGIN)));
  ASSERT_TRUE(Delete(L"pkg"));
  EXPECT_TRUE(LoggedActions(sql()).empty());
}

// Each refused record must leave both PENDING and LOG empty. The type check accepts only 0 to 3,
// so -1 and 4 both fail with the same wording.
TEST_P(PendingTest, RefusedRecordsWriteNothing) {
  struct Case {
    const wchar_t* user;
    tag_UPDATEINFO update;
    std::wstring error;
  };
  const std::vector<Case> cases = {
      {L"", Update(L"pkg", UPDATE_DEMAND), L"User name not known!"},
      {L"admin", Update(L"", UPDATE_DEMAND), L"Client Mac address or software package name can not be empty"},
      {L"admin", Update(L"pkg", -1), L"Update type -1 is not one of 0 (DEMAND), 1 (SCHEDULED), 2 (LOGIN) or 3 (BOOT)"},
      {L"admin", Update(L"pkg", 4), L"Update type 4 is not one of 0 (DEMAND), 1 (SCHEDULED), 2 (LOGIN) or 3 (BOOT)"},
      {L"admin", Update(L"pkg", UPDATE_SCHEDULED, DateTime::null()), L"A scheduled update needs a valid date and time"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    server().SetUser(c.user);
    EXPECT_FALSE(Set(c.update));
    EXPECT_EQ(LastError(), c.error);
  }
  // A single update passed as null reports the same text as a null list.
  EXPECT_FALSE(server().SetPendingUpdate(db(), nullptr));
  EXPECT_EQ(LastError(), L"Invalid update list pointer");
  EXPECT_EQ(sql().query_int64(L"SELECT COUNT(*) FROM PENDING"), 0);
  EXPECT_TRUE(LoggedActions(sql()).empty());
}

// ---- Rights.

TEST_P(PendingTest, AUserWithoutTheRightMayAddButNotRescheduleListOrDelete) {
  // Adding a new update needs no right, but the reschedule to BOOT is refused and the row stays
  // DEMAND.
  server().SetUser(L"clerk");
  ASSERT_TRUE(Set(Update(L"pkg", UPDATE_DEMAND))) << LastError();
  const std::wstring refusal = std::wstring(L"clerk") + kNoRight;

  EXPECT_FALSE(Set(Update(L"pkg", UPDATE_BOOT)));
  EXPECT_EQ(LastError(), refusal);
  EXPECT_EQ(Stored(L"pkg")->type, L"DEMAND");

  std::list<tag_UPDATEINFO>* list = nullptr;
  EXPECT_FALSE(server().GetPendingUpdateListChecked(db(), 0, &list));
  EXPECT_EQ(LastError(), refusal);

  EXPECT_FALSE(Delete(L"pkg"));
  EXPECT_EQ(LastError(), refusal);
  EXPECT_TRUE(Stored(L"pkg"));

  // A user with no permission row gets a different text from a user who lacks the right.
  server().SetUser(L"ghost");
  EXPECT_FALSE(Delete(L"pkg"));
  EXPECT_EQ(LastError(), L"Failed to get permission info for ghost");
  server().SetUser(L"");
  EXPECT_FALSE(server().GetPendingUpdateListChecked(db(), 0, &list));
  EXPECT_EQ(LastError(), L"User name not known!");

  for (const wchar_t* user : {L"planner", L"admin"}) {
    server().SetUser(user);
    EXPECT_TRUE(server().GetPendingUpdateListChecked(db(), 0, &list)) << user;
  }
  EXPECT_TRUE(Delete(L"pkg"));
}

// ---- Order.

TEST_P(PendingTest, ANewUpdateComesLastAndADeletionRenumbersTheRestInTheirOrder) {
  const DateTime day(2024, 3, 1);
  // Orders 1 to 3 for kMac and 1 for another client, so the new update gets 4, one past kMac's
  // highest.
  AddPending(kMac, L"a", L"DEMAND", 1, day);
  AddPending(kMac, L"b", L"DEMAND", 2, day);
  AddPending(kMac, L"c", L"LOGIN", 3, day);
  AddPending(L"111111111111", L"other", L"DEMAND", 1, day);
  ASSERT_TRUE(Set(Update(L"d", UPDATE_BOOT)));
  EXPECT_EQ(Stored(L"d")->order, 4);

  // Two updates that share an order keep their creation order.
  sql().execute(L"UPDATE PENDING SET \"ORDER\" = 3, CRTDATETIME = ? WHERE SWPKGNAM = 'd'",
                {odbc::Value(DateTime(2024, 2, 1).to_sql())});
  SetAllLogOptions(sql(), true);
  ASSERT_TRUE(Delete(L"b")) << LastError();
  using Numbered = std::vector<std::pair<std::wstring, std::int32_t>>;
  EXPECT_EQ(Orders(), (Numbered{{L"a", 1}, {L"d", 2}, {L"c", 3}}));
  EXPECT_EQ(Orders(L"111111111111"), (Numbered{{L"other", 1}}));
  EXPECT_EQ(LoggedActions(sql()).back(), L"Deleted update");
  EXPECT_EQ(LoggedRows(sql()).back().package, L"b");

  // A pair without a row: nothing to delete, the rest renumbered all the same.
  sql().execute(L"UPDATE PENDING SET \"ORDER\" = \"ORDER\" + 10 WHERE CLMACADD = ?", {std::wstring(kMac)});
  sql().execute(L"DELETE FROM LOG");
  ASSERT_TRUE(Delete(L"gone"));
  EXPECT_EQ(Orders(), (Numbered{{L"a", 1}, {L"d", 2}, {L"c", 3}}));
  EXPECT_EQ(LoggedActions(sql()), std::vector<std::wstring>{L"Deleted update"});
}

TEST_P(PendingTest, DeletionChecksItsRecord) {
  EXPECT_FALSE(server().DeletePendingUpdate(db(), nullptr));
  EXPECT_EQ(LastError(), L"Invalid update list pointer");
  tag_UPDATEINFO update = Update(L"pkg", UPDATE_DEMAND);
  update.CLMACADD.clear();
  EXPECT_FALSE(server().DeletePendingUpdate(db(), &update));
  EXPECT_EQ(LastError(), L"Client Mac address or software package name can not be empty");
}

// ---- Lists.

TEST_P(PendingTest, TheListHoldsOtherUpdatesByTypeThenScheduledOnesByDueTime) {
  // Only kMac has a CLIENTS row, so the other client's updates list "Deleted" as their client
  // name.
  sql().execute(L"INSERT INTO CLIENTS (CLMACADD, CLNAME, IPADDR) VALUES (?, 'desk', '10.0.0.9')",
                {std::wstring(kMac)});
  const std::wstring other = L"222222222222";
  AddPending(kMac, L"late", L"SCHEDULED", 1, DateTime(2024, 1, 1), DateTime(2030, 1, 1));
  AddPending(other, L"soon", L"SCHEDULED", 1, DateTime(2024, 1, 2), DateTime(2029, 1, 1));
  AddPending(kMac, L"login", L"LOGIN", 2, DateTime(2024, 1, 1), DateTime(2024, 1, 1));
  // The type is stored in lower case here and still lists as UPDATE_DEMAND, while the unknown word
  // WHENEVER lists as -1.
  AddPending(kMac, L"demand", L"demand", 3, DateTime(2024, 1, 3), DateTime(2024, 1, 3));
  AddPending(other, L"boot", L"BOOT", 2, DateTime(2024, 1, 9));
  AddPending(other, L"odd", L"WHENEVER", 3, DateTime(2024, 1, 9));
  sql().execute(L"UPDATE PENDING SET MAXPOST = 4 WHERE SWPKGNAM = 'late'");

  std::list<tag_UPDATEINFO>* list = nullptr;
  ASSERT_TRUE(server().GetPendingUpdateList(db(), &list)) << LastError();
  struct Expected {
    const wchar_t* package;
    int type;
    const wchar_t* client;
  };
  // The scheduled updates come last, by due time across clients: soon (2029) before late (2030).
  const std::vector<Expected> expected = {{L"boot", UPDATE_BOOT, L"Deleted"},
                                          {L"demand", UPDATE_DEMAND, L"desk"},
                                          {L"login", UPDATE_LOGIN, L"desk"},
                                          {L"odd", -1, L"Deleted"},
                                          {L"soon", UPDATE_SCHEDULED, L"Deleted"},
                                          {L"late", UPDATE_SCHEDULED, L"desk"}};
  ASSERT_EQ(list->size(), expected.size());
  auto item = list->begin();
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.package);
    EXPECT_EQ(item->SWPKGNAM, e.package);
    EXPECT_EQ(item->UPDTYPE, e.type);
    EXPECT_EQ(item->CLNAME, e.client);
    EXPECT_EQ(item->STATUS, L"PENDING");
    // Only scheduled updates show their time.
    EXPECT_EQ(item->SCHDATETIME.is_valid(), e.type == UPDATE_SCHEDULED);
    ++item;
  }
  EXPECT_EQ(list->back().SCHDATETIME, DateTime(2030, 1, 1));
  EXPECT_EQ(list->back().MAXPOST, 4);
  EXPECT_EQ(list->back().CRTDATETIME, DateTime(2024, 1, 1));
  EXPECT_EQ(list->front().MAXPOST, 0);

  // A change makes an earlier list void.
  ASSERT_TRUE(Set(Update(L"new", UPDATE_DEMAND)));
  EXPECT_TRUE(list->empty());
  EXPECT_FALSE(server().GetPendingUpdateList(db(), nullptr));
  EXPECT_EQ(LastError(), L"Invalid update list pointer");
}

TEST_P(PendingTest, RenumberingAndListingFailWhenPendingCannotBeRead) {
  // Renaming the table makes PENDING unreadable; the renumbering, the listing and a Set each
  // report the same text.
  sql().execute(L"ALTER TABLE PENDING RENAME TO PENDING_MOVED");
  EXPECT_FALSE(server().RenumberPendingUpdates(db(), kMac));
  EXPECT_EQ(LastError(), L"Error opening the pending recordset");
  std::list<tag_UPDATEINFO>* list = nullptr;
  EXPECT_FALSE(server().GetPendingUpdateList(db(), &list));
  EXPECT_EQ(LastError(), L"Error opening the pending recordset");
  EXPECT_FALSE(Set(Update(L"pkg", UPDATE_DEMAND)));
  EXPECT_EQ(LastError(), L"Error opening the pending recordset");
}

// SQLite keeps a date as text, so a row can hold one that cannot be read.
class PendingSqliteTest : public PendingTest {};

TEST_P(PendingSqliteTest, AFailedRenumberingUndoesTheDeletion) {
  const DateTime day(2024, 3, 1);
  AddPending(kMac, L"a", L"DEMAND", 2, day);
  AddPending(kMac, L"b", L"DEMAND", 3, day);
  AddPending(kMac, L"c", L"DEMAND", 4, day);
  // SQLite stores this text as given, so c holds a creation time that cannot be read during
  // renumbering.
  sql().execute(L"UPDATE PENDING SET CRTDATETIME = 'not a date' WHERE SWPKGNAM = 'c'");
  EXPECT_FALSE(Delete(L"b"));
  EXPECT_EQ(LastError(), L"The column CRTDATETIME holds 'not a date', which is not a date and time");
  using Numbered = std::vector<std::pair<std::wstring, std::int32_t>>;
  // The failed delete is undone: b stays, the orders remain 2, 3 and 4, and nothing is logged.
  EXPECT_EQ(Orders(), (Numbered{{L"a", 2}, {L"b", 3}, {L"c", 4}}));
  EXPECT_TRUE(LoggedActions(sql()).empty());
}

}  // namespace

TOLMIRA_DB_TEST_SUITE(PendingTest);
// PendingSqliteTest runs on the SQLite engine only.
TOLMIRA_DB_TEST_SUITE_ON(PendingSqliteTest, ::tolmira::odbc::Engine::sqlite);

}  // namespace gorvantrel::testing
