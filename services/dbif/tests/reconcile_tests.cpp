// Client reconciliation against the default configurations: which updates
// it schedules, for whom, in which order and for when.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/odbc/statement/value_text.h"
#include "platform/text/format.h"
#include "platform/text/text.h"
#include "services/dbif/operations/ReconcileTime.h"
#include "testing/db/refused_writes.h"
#include "testing/db/table_text.h"
#include "testing/db/vosk_db_test.h"

using tolmira::time::DateTime;

namespace {

// The clients of the fixture; each stands for one case.
constexpr const wchar_t* kNoImage = L"00000000000A";       // IMAGE NULL: the image and every default
constexpr const wchar_t* kLeadingPart = L"00000000000B";   // history P1: P2 and P3 follow
constexpr const wchar_t* kDeviating = L"00000000000C";     // history P1, P3: the image again
constexpr const wchar_t* kCurrent = L"00000000000D";       // history p1, P2, P3: nothing
constexpr const wchar_t* kOtherGroup = L"00000000000E";    // GROUP3 G3 against NULL: no default
constexpr const wchar_t* kOtherFlash = L"00000000000F";    // 32 MB against 64: no default

// Wraps a DateTime in the SqlValue form the fixture's inserts and updates take, through its SQL
// text from to_sql.
SqlValue At(const DateTime& when) { return SqlValue(when.to_sql()); }

// Text that does not parse becomes a default Timestamp instead of failing here, so a malformed
// column surfaces as a failed comparison in the test that reads it.
DateTime Timestamp(const std::wstring& text) {
  return DateTime::from_sql(tolmira::odbc::parse_timestamp(text).value_or(tolmira::odbc::Timestamp{}));
}

}  // namespace

class ReconcileTest : public VoskDbTest {
 protected:
  void SetUp() override {
    VoskDbTest::SetUp();
    // A fatal failure in the base setup means there is no database to open a handle on or to
    // insert into.
    if (HasFatalFailure()) return;
    // The handle every DB_ReconcileClients call in these tests runs on.
    m_handle = OpenHandle();
    // The default image matches any GROUP1 and GROUP2, a NULL GROUP3, 64 MB
    // of flash and NT.
    InsertRow(L"DEFIMAGE", {{L"DEFIMGNUM", 1}, {L"MEDIASIZE", 64}, {L"IMAGENAME", L"IMG1"}, {L"GROUP1", L"*"},
                            {L"GROUP2", L"*"}, {L"OS", L"NT"}});
    // Image 1 gets three default packages with sequences 1 to 3; the expected pending rows list
    // them in this order after the image.
    for (const auto& [name, sequence] : {std::pair{L"P1", 1}, {L"P2", 2}, {L"P3", 3}}) {
      InsertRow(L"DEFSWPKG", {{L"DEFIMGNUM", 1}, {L"SWPKGNAME", name}, {L"SEQUENCE", sequence}});
    }
  }

  // The defaults, a NULL GROUP3 and 64 MB of flash, are what the default image asks for. GROUP1
  // "Floor 2" meets its "*", and the lower-case "nt" is expected to meet "NT", so only a changed
  // group3 or flash takes a client out of the match.
  void AddClient(const wchar_t* mac, SqlValue image, SqlValue group3 = {}, int flash = 64) {
    InsertRow(L"CLIENTS", {{L"CLMACADD", mac}, {L"IMAGE", image}, {L"GROUP1", L"Floor 2"}, {L"GROUP3", group3},
                           {L"FLASHSZ", flash}, {L"OS", L"nt"}});
  }
  // TRANSIDs restart at 1 on each call, so History() returns a client's packages in the order
  // given here; a second call for the same client would repeat the ids.
  void AddHistory(const wchar_t* mac, const std::vector<const wchar_t*>& packages) {
    int transaction = 0;
    for (const wchar_t* package : packages) {
      InsertRow(L"CLSWPKGS", {{L"CLMACADD", mac}, {L"SWPKGNAM", package}, {L"TRANSID", ++transaction}});
    }
  }
  // The row is ORDER 1, DEMAND, by admin with status ERROR, so a row that survives reconciliation
  // can be told apart from the rows it schedules.
  void AddPending(const wchar_t* mac, const wchar_t* package) {
    InsertRow(L"PENDING", {{L"CLMACADD", mac}, {L"SWPKGNAM", package}, {L"\"ORDER\"", 1}, {L"UPDTYPE", L"DEMAND"},
                           {L"CRTUSER", L"admin"}, {L"STATUS", L"ERROR"}});
  }
  // Has no WHERE clause, so it sets the two values on every PARAMTR row.
  void SetReconcileTime(int immediate, SqlValue time) {
    db().execute(L"UPDATE PARAMTR SET IMMDRECONCILE = ?, RECONCILETIME = ?", {immediate, time});
  }

  // RowsOf joins each row's columns with '|', which is the form the expected strings are written
  // in.
  std::vector<std::wstring> Pending() {
    return RowsOf(db(), L"SELECT CLMACADD, SWPKGNAM, \"ORDER\", UPDTYPE, CRTUSER, STATUS FROM PENDING "
                        L"ORDER BY CLMACADD, \"ORDER\"");
  }
  std::vector<std::wstring> History() {
    return RowsOf(db(), L"SELECT CLMACADD, SWPKGNAM FROM CLSWPKGS ORDER BY CLMACADD, TRANSID");
  }

  long m_handle = 0;
};

// kNoImage gets the image and all three packages, and its old pending row and history go.
// kLeadingPart's "img1" is taken as IMG1 and its P1 as the start of the list, so only P2 and P3
// follow, as ORDER 1 and 2. kDeviating's P1, P3 skips P2, so it starts again from the image.
// kCurrent's "p1", P2, P3 counts as complete, so its pending row and history stay. The last two
// clients get nothing.
TEST_P(ReconcileTest, SchedulesWhatEachClientLacks) {
  SetReconcileTime(1, {});
  AddClient(kNoImage, {});
  AddHistory(kNoImage, {L"Old"});
  AddPending(kNoImage, L"Console");
  AddClient(kLeadingPart, L"img1");
  AddHistory(kLeadingPart, {L"P1"});
  AddClient(kDeviating, L"IMG1");
  AddHistory(kDeviating, {L"P1", L"P3"});
  AddClient(kCurrent, L"IMG1");
  AddHistory(kCurrent, {L"p1", L"P2", L"P3"});
  AddPending(kCurrent, L"Console");
  AddClient(kOtherGroup, {}, L"G3");
  AddClient(kOtherFlash, {}, {}, 32);

  // DB_ReconcileClients returns 1 on success and 0 on failure; on failure the streamed text is the
  // call's error.
  ASSERT_EQ(DB_ReconcileClients(m_handle), 1) << DB_GetLastError();

  // The tail of every scheduled row when IMMDRECONCILE is 1: a DEMAND update created by "Update
  // Service" with status PENDING.
  const std::wstring update = L"|DEMAND|Update Service|PENDING";
  EXPECT_EQ(Pending(), (std::vector<std::wstring>{
                           std::wstring(kNoImage) + L"|IMG1|1" + update,
                           std::wstring(kNoImage) + L"|P1|2" + update,
                           std::wstring(kNoImage) + L"|P2|3" + update,
                           std::wstring(kNoImage) + L"|P3|4" + update,
                           std::wstring(kLeadingPart) + L"|P2|1" + update,
                           std::wstring(kLeadingPart) + L"|P3|2" + update,
                           std::wstring(kDeviating) + L"|IMG1|1" + update,
                           std::wstring(kDeviating) + L"|P1|2" + update,
                           std::wstring(kDeviating) + L"|P2|3" + update,
                           std::wstring(kDeviating) + L"|P3|4" + update,
                           std::wstring(kCurrent) + L"|Console|1|DEMAND|admin|ERROR",
                       }));
  // Only kCurrent keeps a history; the histories of the clients given a new schedule are deleted.
  EXPECT_EQ(History(), (std::vector<std::wstring>{std::wstring(kCurrent) + L"|p1", std::wstring(kCurrent) + L"|P2",
                                                  std::wstring(kCurrent) + L"|P3"}));
}

// Without an immediate reconciliation the updates are SCHEDULED for the next
// RECONCILETIME; with one, or without a RECONCILETIME, they are due now.
TEST_P(ReconcileTest, SchedulesForTheReconciliationTime) {
  AddClient(kNoImage, {});
  const struct {
    const char* name;
    int immediate;
    SqlValue time;
    const wchar_t* type;
  } cases[] = {
      {"immediate", 1, At(DateTime(2001, 1, 1, 2, 0, 0)), L"DEMAND"},
      {"no time", 0, {}, L"DEMAND"},
      {"at a time", 0, At(DateTime(2001, 1, 1, 2, 0, 0)), L"SCHEDULED"},
  };
  // Each case reconciles the same client again. The single DISTINCT row of ORDER 1 shows that the
  // earlier run's rows were replaced, not added to.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetReconcileTime(c.immediate, c.time);
    // before and after bracket the moment at which the call reads the clock, so both the creation
    // time and a due-now schedule must lie between them.
    const DateTime before = DateTime::now();
    ASSERT_EQ(DB_ReconcileClients(m_handle), 1) << DB_GetLastError();
    const DateTime after = DateTime::now();

    const std::vector<std::wstring> rows =
        RowsOf(db(), L"SELECT DISTINCT UPDTYPE, SCHDATETIME, CRTDATETIME FROM PENDING WHERE \"ORDER\" = 1");
    ASSERT_EQ(rows.size(), 1u);
    const std::wstring& row = rows.front();
    // The row reads "type|scheduled|created"; the two separators split it into its three columns.
    const std::size_t first = row.find(L'|');
    const std::size_t second = row.find(L'|', first + 1);
    EXPECT_EQ(row.substr(0, first), c.type);
    const DateTime scheduled = Timestamp(row.substr(first + 1, second - first - 1));
    const DateTime created = Timestamp(row.substr(second + 1));
    EXPECT_LE(before, created);
    EXPECT_LE(created, after);
    if (std::wstring(c.type) == L"DEMAND") {
      EXPECT_LE(before, scheduled);
      EXPECT_LE(scheduled, after);
    } else {
      const DateTime at = DateTime(2001, 1, 1, 2, 0, 0);
      // The expected time is computed from both bounds, because the call's own clock may fall on
      // either side of 02:00. Only the time of day of the 2001 date counts; the case below with
      // 2024 dates shows this.
      EXPECT_TRUE(scheduled == NextReconcileTime(before, 0, at.to_time_t()).when ||
                  scheduled == NextReconcileTime(after, 0, at.to_time_t()).when);
    }
  }
}

TEST_P(ReconcileTest, ChangesNothingWhenNoClientMatches) {
  // GROUP3 G3 does not meet the default image, so this client's history and pending row must come
  // through untouched.
  AddClient(kOtherGroup, {}, L"G3");
  AddHistory(kOtherGroup, {L"P1"});
  AddPending(kOtherGroup, L"Console");
  EXPECT_EQ(DB_ReconcileClients(m_handle), 1) << DB_GetLastError();
  EXPECT_EQ(Pending().size(), 1u);
  EXPECT_EQ(History().size(), 1u);
}

TEST_P(ReconcileTest, AFailedHalfFailsTheCall) {
  AddClient(kNoImage, {});
  // Without DEFSWPKG half of the reconciliation fails, and the call reports that as a failure of
  // the whole.
  db().execute(L"DROP TABLE DEFSWPKG");
  EXPECT_EQ(DB_ReconcileClients(m_handle), 0);
  EXPECT_STREQ(DB_GetLastError(), L"Fail to reconcile clients");
  // Handle 0 is refused before any database work, with its own error text.
  EXPECT_EQ(DB_ReconcileClients(0), 0);
  EXPECT_STREQ(DB_GetLastError(), L"Invalid database handle");
}

// More clients than one transaction takes: each gets its schedule, except
// the one whose new row the database refuses, which keeps its history and
// its pending rows as they were instead of losing them half-way.
TEST_P(ReconcileTest, AClientTheDatabaseRefusesKeepsItsScheduleAndTheOthersGetTheirs) {
  SetReconcileTime(1, {});
  std::vector<std::wstring> macs;
  // 300 clients are more than one transaction takes. "0B00" plus eight hex digits makes a
  // 12-character MAC, e.g. client 100 gives 0B0000000064.
  for (int client = 0; client < 300; ++client) {
    macs.push_back(tolmira::text::format(L"0B00%08X", client));
    AddClient(macs.back().c_str(), L"OLD");
  }
  const std::wstring refused = macs[100];
  AddHistory(refused.c_str(), {L"Old"});
  AddPending(refused.c_str(), L"Console");
  // Installs a refusal of INSERTs into PENDING for the one client's MAC only, with the given
  // message.
  tolmira::testing::refuse_writes(db(), engine(), L"refuse_reconcile", L"INSERT", L"PENDING", L"not for this one",
                                  L"NEW.CLMACADD = '" + refused + L"'");
  // A single refused client still leaves the call returning 1; only the last error names the
  // partial failure.
  EXPECT_EQ(DB_ReconcileClients(m_handle), 1) << DB_GetLastError();
  EXPECT_STREQ(DB_GetLastError(), L"Fail to schedule update for clients whose image is out of date");
  const std::wstring update = L"|DEMAND|Update Service|PENDING";
  for (const std::wstring& mac : macs) {
    const std::vector<std::wstring> rows = RowsOf(
        db(), (L"SELECT CLMACADD, SWPKGNAM, \"ORDER\", UPDTYPE, CRTUSER, STATUS FROM PENDING WHERE CLMACADD = '" + mac +
               L"' ORDER BY \"ORDER\"").c_str());
    if (mac == refused) {
      EXPECT_EQ(rows, std::vector<std::wstring>{mac + L"|Console|1|DEMAND|admin|ERROR"});
    } else {
      EXPECT_EQ(rows, (std::vector<std::wstring>{mac + L"|IMG1|1" + update, mac + L"|P1|2" + update,
                                                 mac + L"|P2|3" + update, mac + L"|P3|4" + update}))
          << tolmira::text::narrow(mac);
    }
  }
  // Only the refused client had a history, and it is kept, since its old schedule was never
  // replaced.
  EXPECT_EQ(History(), std::vector<std::wstring>{refused + L"|Old"});
}

// A batch that the database fails as a whole, not one client's row, after
// the batch's histories and pending rows are deleted: each client keeps
// them, none is left with half a schedule.
TEST_P(ReconcileTest, ABatchTheDatabaseFailsAsAWholeLeavesEachClientsScheduleAsItWas) {
  AddClient(kNoImage, {});
  AddClient(kDeviating, L"OLD");
  for (const wchar_t* mac : {kNoImage, kDeviating}) {
    AddHistory(mac, {L"P1", L"P3"});
    AddPending(mac, L"Console");
  }
  const std::vector<std::wstring> history = History();
  const std::vector<std::wstring> pending = Pending();
  // Every INSERT into PENDING now fails, so each batch fails after its deletes have run.
  tolmira::testing::fail_writes(db(), engine(), L"lose_pending", L"INSERT", L"PENDING");
  EXPECT_EQ(DB_ReconcileClients(m_handle), 0);
  EXPECT_STREQ(DB_GetLastError(), L"Fail to reconcile clients");
  EXPECT_EQ(History(), history);
  EXPECT_EQ(Pending(), pending);
  // The snapshot taken before the call holds both clients' rows, so the two equalities above
  // compare against real data and not against empty tables.
  EXPECT_EQ(pending.size(), 2u);
}

// Instantiates the fixture's TEST_P cases for the databases the suite runs on.
TOLMIRA_DB_TEST_SUITE(ReconcileTest);

// The next occurrence of the reconciliation's time of day: today when it is
// not earlier than now, else tomorrow, across the end of a month and a year.
TEST(ReconcileTimeTest, TakesTheNextOccurrenceOfTheTimeOfDay) {
  // Only the time of day of this value is used: 02:00.
  const DBTIME twoOClock = DateTime(2001, 1, 1, 2, 0, 0).to_time_t();
  const struct {
    DateTime now;
    DateTime expected;
  } cases[] = {
      {DateTime(2024, 3, 7, 1, 59, 59), DateTime(2024, 3, 7, 2, 0, 0)},
      {DateTime(2024, 3, 7, 2, 0, 0), DateTime(2024, 3, 7, 2, 0, 0)},
      {DateTime(2024, 3, 7, 2, 0, 1), DateTime(2024, 3, 8, 2, 0, 0)},
      {DateTime(2024, 2, 29, 23, 0, 0), DateTime(2024, 3, 1, 2, 0, 0)},
      {DateTime(2024, 12, 31, 3, 0, 0), DateTime(2025, 1, 1, 2, 0, 0)},
  };
  // A time equal to now is still today (2:00:00 gives 2:00:00), one second later moves to
  // tomorrow, and the last two cases roll over the leap day of February and the end of the year.
  for (const auto& c : cases) {
    const ReconcileTime next = NextReconcileTime(c.now, 0, twoOClock);
    EXPECT_FALSE(next.demand);
    EXPECT_EQ(next.when, c.expected) << c.now.format(L"%Y-%m-%d %H:%M:%S");
  }
  const DateTime now(2024, 3, 7, 1, 0, 0);
  // An immediate reconciliation, or kNoDate instead of a time, makes the update due now, with when
  // equal to the given now.
  for (const auto& [immediate, time] : {std::pair{1, twoOClock}, {0, kNoDate}}) {
    const ReconcileTime next = NextReconcileTime(now, immediate, time);
    EXPECT_TRUE(next.demand);
    EXPECT_EQ(next.when, now);
  }
}
