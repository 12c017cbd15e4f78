// Choosing the next pending update: which row is due for the polling peek
// and for the PXE proxy's lookup, the exclusions, the lease and the retry
// limit, on both engines.
#include <gtest/gtest.h>

#include <functional>
#include <latch>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "services/dbif/pending/PendingSelection.h"
#include "services/dbif/Vosk.h"
#include "testing/db/pending_test.h"

using namespace pending_test;

namespace {

// Tests how the next pending update is chosen. PeekVerdict and LookupVerdict judge a single row
// for the peek and the lookup. DB_PeekPendingUpdate gives the polling loop one row at a time and
// leases a package row so the next peek moves on. DB_GetPendingUpdate and DB_GetPendingImageBoot
// find rows without a lease and write an "Update started" audit row for each one they return.
// PeekAll and Taken turn the results into values that can be compared, and the
// engine-parameterised tests seed PENDING rows through the shared fixture before reading the
// outcome and the LOG rows.
constexpr const wchar_t* kMacA = L"00A0C9000001";
constexpr const wchar_t* kMacB = L"00A0C9000002";
constexpr const wchar_t* kMacC = L"00A0C9000003";

// Every other field keeps its default, so only the MAC narrows the search.
tag_PENDINGINFO ForClient(const std::wstring& mac) {
  tag_PENDINGINFO info;
  tolmira::text::copy_bounded(info.CLMACADD, std::wstring_view(mac));
  return info;
}

// The package of each row that consecutive peeks return, until none is due.
std::vector<std::wstring> PeekAll(long handle, UPDATE_TYPE kind, const std::wstring& mac = L"") {
  // Relies on each peek leasing what it returns so the next peek moves on. An image row is never
  // leased and would come back each time, so the loop stops with a failure after 50 rows.
  std::vector<std::wstring> taken;
  for (;;) {
    tag_PENDINGINFO info = ForClient(mac);
    const int result = DB_PeekPendingUpdate(handle, kind, &info);
    // 1 means a row was found, 0 means none is due, and -1 means an error, so any result other
    // than 0 is reported here.
    if (result != 1) {
      EXPECT_EQ(result, 0) << tolmira::text::narrow(DB_GetLastError());
      return taken;
    }
    taken.push_back(Text(info.SWPKGNAM));
    if (taken.size() > 50) {
      ADD_FAILURE() << "the peek does not end";
      return taken;
    }
  }
}

// What a lookup gave: its result and the row it took.
struct Taken {
  int result = 0;
  std::wstring package, type, scriptPath;
  DBTIME scheduled = 0;
  bool operator==(const Taken&) const = default;
};

void PrintTo(const Taken& taken, std::ostream* out) {
  *out << taken.result << " '" << tolmira::text::narrow(taken.package) << "' type "
       << tolmira::text::narrow(taken.type) << " '" << tolmira::text::narrow(taken.scriptPath) << "' at "
       << taken.scheduled;
}

}  // namespace

TEST(PendingVerdictTest, DueRowsOfEachKind) {
  // Fixes now at 09:05:30 so that due times can be given as exact offsets from it.
  const DBTIME now = DateTime(2024, 3, 7, 9, 5, 30).to_time_t();
  struct Case {
    UPDATE_TYPE kind;
    const wchar_t* type;
    DBTIME scheduled;
    CandidateVerdict peek;
    CandidateVerdict lookup;
  };
  // A SCHEDULED row due exactly now qualifies for the peek but not the lookup, which needs a time
  // before now. Without a time it gives noScheduledTime to the peek and passOver to the lookup.
  // The lookup takes the lower-case "demand" row and, for kind DEMAND, due SCHEDULED rows as well.
  // LOGIN and BOOT rows qualify whatever their time, and kind 7 is unsupportedKind for the peek
  // but a passOver for the lookup.
  const Case cases[] = {
      {SCHEDULED, L"SCHEDULED", now - 60, CandidateVerdict::qualifies, CandidateVerdict::qualifies},
      {SCHEDULED, L"SCHEDULED", now, CandidateVerdict::qualifies, CandidateVerdict::passOver},
      {SCHEDULED, L"SCHEDULED", now + 1, CandidateVerdict::passOver, CandidateVerdict::passOver},
      {SCHEDULED, L"SCHEDULED", kNoDate, CandidateVerdict::noScheduledTime, CandidateVerdict::passOver},
      {SCHEDULED, L"demand", now + 60, CandidateVerdict::passOver, CandidateVerdict::qualifies},
      {SCHEDULED, L"DEMAND", now - 60, CandidateVerdict::qualifies, CandidateVerdict::qualifies},
      {DEMAND, L"DEMAND", now + 60, CandidateVerdict::qualifies, CandidateVerdict::qualifies},
      {DEMAND, L"SCHEDULED", now - 60, CandidateVerdict::passOver, CandidateVerdict::qualifies},
      {DEMAND, L"SCHEDULED", kNoDate, CandidateVerdict::passOver, CandidateVerdict::passOver},
      {LOGIN, L"LOGIN", now + 60, CandidateVerdict::qualifies, CandidateVerdict::qualifies},
      {BOOT, L"BOOT", kNoDate, CandidateVerdict::qualifies, CandidateVerdict::qualifies},
      {static_cast<UPDATE_TYPE>(7), L"DEMAND", now - 60, CandidateVerdict::unsupportedKind, CandidateVerdict::passOver},
  };
  for (const Case& c : cases) {
    PendingCandidate row;
    tolmira::text::copy_bounded(row.UPDTYPE, c.type);
    row.SCHDATETIME = c.scheduled;
    EXPECT_EQ(PeekVerdict(c.kind, row, now), c.peek) << c.kind << " " << tolmira::text::narrow(c.type);
    EXPECT_EQ(LookupVerdict(c.kind, row, now), c.lookup) << c.kind << " " << tolmira::text::narrow(c.type);
  }
}

class PendingSelectionTest : public PendingTest {};

TEST_P(PendingSelectionTest, ThePeekTakesDemandRowsFirstThenDueScheduledRows) {
  AddPending({.mac = kMacA, .package = L"Future", .scheduled = MinutesFromNow(60)});
  AddPending({.mac = kMacA, .package = L"Late", .scheduled = MinutesFromNow(-30)});
  AddPending({.mac = kMacB, .package = L"Early", .scheduled = MinutesFromNow(-90)});
  AddPending({.mac = kMacB, .package = L"Now", .type = L"DEMAND", .scheduled = MinutesFromNow(-10)});
  AddPending({.mac = kMacC, .package = L"AtLogin", .type = L"LOGIN"});
  AddPending({.mac = kMacC, .package = L"AtBoot", .type = L"BOOT"});

  tag_PENDINGINFO info;
  // The preset BOOT must be overwritten with the row's own type, DEMAND.
  info.UPDTYPE = BOOT;
  // A SCHEDULED peek takes the DEMAND row before due SCHEDULED rows, even though Early and Late
  // are older. The script path is built from the master path and the package name followed by
  // .tsp.
  ASSERT_EQ(DB_PeekPendingUpdate(Handle(), SCHEDULED, &info), 1) << DB_GetLastError();
  EXPECT_EQ(Text(info.CLMACADD), kMacB);
  EXPECT_EQ(Text(info.SWPKGNAM), L"Now");
  EXPECT_EQ(Text(info.SWPKGCAT), L"Applications");
  EXPECT_EQ(info.UPDTYPE, DEMAND);
  EXPECT_EQ(info.STATUS, PENDING);
  EXPECT_EQ(info.ORDER, 1);
  EXPECT_EQ(info.MAXPOST, 2);
  EXPECT_EQ(Text(info.CRTUSER), L"admin");
  EXPECT_EQ(Text(info.SCRIPTPATH), L"\\\\Server\\Share\\Now.tsp");
  EXPECT_EQ(std::wstring(DB_GetLastError()), L"PeekPendingUpdate--no error.");

  // Due rows come oldest first (Early at -90 before Late at -30). The future row is never due, and
  // LOGIN and BOOT rows are only taken by a peek of their own kind for their client.
  EXPECT_EQ(PeekAll(Handle(), SCHEDULED), (std::vector<std::wstring>{L"Early", L"Late"}));
  EXPECT_EQ(PeekAll(Handle(), LOGIN, kMacC), std::vector<std::wstring>{L"AtLogin"});
  EXPECT_EQ(PeekAll(Handle(), BOOT, kMacC), std::vector<std::wstring>{L"AtBoot"});
  EXPECT_EQ(PeekAll(Handle(), BOOT, kMacA), std::vector<std::wstring>{});

  // The lookup holds no lease: the same rows are found again.
  info = ForClient(kMacC);
  ASSERT_EQ(DB_GetPendingUpdate(Handle(), LOGIN, &info), 1) << DB_GetLastError();
  EXPECT_EQ(Text(info.SWPKGNAM), L"AtLogin");
  EXPECT_EQ(info.UPDTYPE, LOGIN);
  // The SCHEDULED lookup ignores the MAC left in info from kMacC and returns kMacB's DEMAND row,
  // which the earlier peek had leased.
  ASSERT_EQ(DB_GetPendingUpdate(Handle(), SCHEDULED, &info), 1) << DB_GetLastError();
  EXPECT_EQ(Text(info.SWPKGNAM), L"Now");
}

TEST_P(PendingSelectionTest, KindDemandTakesOnlyDemandRows) {
  AddPending({.mac = kMacA, .package = L"Due", .scheduled = MinutesFromNow(-30)});
  AddPending({.mac = kMacB, .package = L"Asked", .type = L"DEMAND", .scheduled = MinutesFromNow(30)});
  // Kind DEMAND leaves out the due SCHEDULED row.
  EXPECT_EQ(PeekAll(Handle(), DEMAND), std::vector<std::wstring>{L"Asked"});
}

TEST_P(PendingSelectionTest, ClientsWithAnErrorOrAnUpdateInProgressAreLeftOut) {
  AddPending({.mac = kMacA, .package = L"Broken", .status = L"ERROR"});
  for (const wchar_t* package : {L"One", L"Two", L"Three"}) AddPending({.mac = kMacA, .package = package});
  AddPending({.mac = kMacB, .package = L"Running", .status = L"INPROGRESS"});
  AddPending({.mac = kMacB, .package = L"BootImage", .type = L"BOOT", .category = L"Images"});
  AddPending({.mac = kMacC, .package = L"Other"});

  // One ERROR row keeps all three of kMacA's other rows from the peek, and an INPROGRESS row keeps
  // out even kMacB's BOOT image.
  EXPECT_EQ(PeekAll(Handle(), SCHEDULED), std::vector<std::wstring>{L"Other"});
  EXPECT_EQ(PeekAll(Handle(), BOOT, kMacB), std::vector<std::wstring>{});

  tag_PENDINGINFO info = ForClient(kMacB);
  // The lookup still finds kMacB's BOOT image despite its update in progress.
  ASSERT_EQ(DB_GetPendingUpdate(Handle(), BOOT, &info), 1) << DB_GetLastError();
  EXPECT_EQ(Text(info.SWPKGNAM), L"BootImage");
  // The lookup leaves out only the client with an error.
  info = ForClient(kMacA);
  EXPECT_EQ(DB_GetPendingUpdate(Handle(), SCHEDULED, &info), 1);
  EXPECT_NE(Text(info.CLMACADD), kMacA);
  info = ForClient(kMacA);
  // kMacA has no LOGIN row at all, so this fails with the not-found message rather than -1.
  EXPECT_EQ(DB_GetPendingUpdate(Handle(), LOGIN, &info), 0);
  EXPECT_EQ(std::wstring(DB_GetLastError()), L"Given searched data is not found.");
}

TEST_P(PendingSelectionTest, APackageIsLeasedForTwoMinutesAndAnImageIsNot) {
  const DateTime before = DateTime::now();
  AddPending({.mac = kMacA, .package = L"Package", .scheduled = MinutesFromNow(-60), .tries = 2});
  // The lower-case category still counts as an image.
  AddPending({.mac = kMacB, .package = L"Image", .scheduled = MinutesFromNow(-90), .category = L"images"});
  AddPending(
      {.mac = kMacC, .package = L"Held", .scheduled = MinutesFromNow(-30), .suspendedUntil = MinutesFromNow(30)});

  // The image is the oldest due row, and because it is not leased the second peek returns it
  // again, with SUSPENDTILL left empty.
  for (int pass = 0; pass < 2; ++pass) {
    tag_PENDINGINFO info;
    ASSERT_EQ(DB_PeekPendingUpdate(Handle(), SCHEDULED, &info), 1) << DB_GetLastError();
    EXPECT_EQ(Text(info.SWPKGNAM), L"Image");
  }
  EXPECT_EQ(Stored(kMacB, L"Image")->SUSPENDTILL, kNoDate);
  // The image is deleted before PeekAll, which would otherwise get it back on every peek.
  db().execute(L"DELETE FROM PENDING WHERE SWPKGNAM = 'Image'");
  // Held is skipped because it is suspended for 30 more minutes. The second PeekAll finds nothing
  // because Package is now leased.
  EXPECT_EQ(PeekAll(Handle(), SCHEDULED), (std::vector<std::wstring>{L"Package"}));
  EXPECT_EQ(PeekAll(Handle(), SCHEDULED), (std::vector<std::wstring>{}));

  const std::optional<CNTPendingRecordset::Row> stored = Stored(kMacA, L"Package");
  ASSERT_TRUE(stored);
  // The peek does not count a try, and the lease runs two minutes from the time of the peek.
  EXPECT_EQ(stored->TIMESTRIED, 2);
  EXPECT_GE(stored->SUSPENDTILL, (before + Span(0, 0, 2, 0)).to_time_t());
  EXPECT_LE(stored->SUSPENDTILL, MinutesFromNow(2).to_time_t());

  // An expired lease frees the row.
  db().execute(L"UPDATE PENDING SET SUSPENDTILL = ?", {At(MinutesFromNow(-1))});
  // Once every lease has run out, both rows are due again, the older Package (-60) before Held
  // (-30).
  EXPECT_EQ(PeekAll(Handle(), SCHEDULED), (std::vector<std::wstring>{L"Package", L"Held"}));
}

TEST_P(PendingSelectionTest, AnOverTriedPackageIsClosedAsAnErrorAndTheNextRowTaken) {
  // Four tries is over the limit and three is not; the oldest row, Tired, is examined first.
  AddPending({.mac = kMacA, .package = L"Tired", .scheduled = MinutesFromNow(-90), .tries = 4});
  AddPending({.mac = kMacB, .package = L"Fresh", .scheduled = MinutesFromNow(-30), .tries = 3});
  AddPending(
      {.mac = kMacC, .package = L"ImageTried", .scheduled = MinutesFromNow(-10), .tries = 9, .category = L"Images"});

  tag_PENDINGINFO info;
  ASSERT_EQ(DB_PeekPendingUpdate(Handle(), SCHEDULED, &info), 1) << DB_GetLastError();
  EXPECT_EQ(Text(info.SWPKGNAM), L"Fresh");

  const std::optional<CNTPendingRecordset::Row> tired = Stored(kMacA, L"Tired");
  ASSERT_TRUE(tired);
  EXPECT_EQ(Text(tired->STATUS), L"ERROR");
  // Closing resets TIMESTRIED to 0, and the error text names the limit of 3.
  EXPECT_EQ(tired->TIMESTRIED, 0);
  EXPECT_EQ(Text(tired->ERRDESC), L"User SNOOZED script maximum number of times [3]");
  EXPECT_EQ(LogRows(), (std::vector<LogRow>{{L"Update deleted from pending table.", kMacA, L"Tired", L"admin",
                                             L"Retry count exceeded.", 9999}}));

  // Images know no retry limit.
  ASSERT_EQ(DB_PeekPendingUpdate(Handle(), SCHEDULED, &info), 1) << DB_GetLastError();
  EXPECT_EQ(Text(info.SWPKGNAM), L"ImageTried");
  EXPECT_EQ(Text(Stored(kMacC, L"ImageTried")->STATUS), L"PENDING");
}

TEST_P(PendingSelectionTest, ARowWithoutScheduledTimeHoldsUpNoOtherRow) {
  AddPending({.mac = kMacA, .package = L"Timeless", .scheduled = std::nullopt});
  AddPending({.mac = kMacB, .package = L"Due", .scheduled = MinutesFromNow(-30)});
  AddPending({.mac = kMacC, .package = L"Asked", .type = L"DEMAND", .scheduled = std::nullopt});

  // The untimed SCHEDULED row is neither taken nor an error, and the untimed DEMAND row is not
  // peeked either.
  EXPECT_EQ(PeekAll(Handle(), SCHEDULED), std::vector<std::wstring>{L"Due"});
  EXPECT_EQ(std::wstring(DB_GetLastError()), L"PeekPendingUpdate--no error.");

  // The lookup sorts rows without a time first, as the peek does, and takes
  // a DEMAND row whatever its time.
  tag_PENDINGINFO info;
  ASSERT_EQ(DB_GetPendingUpdate(Handle(), SCHEDULED, &info), 1) << DB_GetLastError();
  EXPECT_EQ(Text(info.SWPKGNAM), L"Asked");
  EXPECT_EQ(info.SCHDATETIME, kNoDate);
}

TEST_P(PendingSelectionTest, RowsWithoutTimeSortFirstOnBothEngines) {
  // A row added with no creation time sorts before rows that have one, for LOGIN rows by creation
  // and for BOOT rows by scheduled time.
  AddPending({.mac = kMacA, .package = L"First", .type = L"LOGIN", .created = std::nullopt});
  AddPending({.mac = kMacA, .package = L"Second", .type = L"LOGIN", .created = MinutesFromNow(-500)});
  AddPending({.mac = kMacB, .package = L"Untimed", .type = L"BOOT", .scheduled = std::nullopt});
  AddPending(
      {.mac = kMacB, .package = L"Timed", .type = L"BOOT", .scheduled = MinutesFromNow(-500), .created = std::nullopt});

  tag_PENDINGINFO info = ForClient(kMacA);
  ASSERT_EQ(DB_GetPendingUpdate(Handle(), LOGIN, &info), 1) << DB_GetLastError();
  EXPECT_EQ(Text(info.SWPKGNAM), L"First");
  info = ForClient(kMacB);
  ASSERT_EQ(DB_GetPendingUpdate(Handle(), BOOT, &info), 1) << DB_GetLastError();
  EXPECT_EQ(Text(info.SWPKGNAM), L"Untimed");
  // The peek gives LOGIN rows in the same order as the lookup.
  EXPECT_EQ(PeekAll(Handle(), LOGIN, kMacA), (std::vector<std::wstring>{L"First", L"Second"}));
}

TEST_P(PendingSelectionTest, TheScriptPathHasOneBackslashBeforeTheScript) {
  AddPending({.mac = kMacA, .package = L"Tool"});
  // The master path is given once without and once with a trailing backslash, and both must give
  // the same script path.
  for (const wchar_t* master : {L"\\\\Server\\Share", L"\\\\Server\\Share\\"}) {
    SetMasterPath(master);
    tag_PENDINGINFO info;
    ASSERT_EQ(DB_GetPendingUpdate(Handle(), SCHEDULED, &info), 1) << DB_GetLastError();
    EXPECT_EQ(Text(info.SCRIPTPATH), L"\\\\Server\\Share\\Tool.tsp") << tolmira::text::narrow(master);
  }
}

TEST_P(PendingSelectionTest, TheLookupBooksEachRowItFindsAndFailsWithoutTheAuditRow) {
  AddPending({.mac = kMacA, .package = L"Tool", .status = L"INPROGRESS"});
  tag_PENDINGINFO info;
  ASSERT_EQ(DB_GetPendingUpdate(Handle(), SCHEDULED, &info), 1) << DB_GetLastError();
  EXPECT_EQ(info.STATUS, INPROGRESS);
  // The lookup returns the row with its stored INPROGRESS status and writes an "Update started"
  // audit row.
  EXPECT_EQ(LogRows(), (std::vector<LogRow>{{L"Update started", kMacA, L"Tool", L"admin", std::nullopt, 0}}));

  db().execute(L"ALTER TABLE LOG RENAME TO LOG_AWAY");
  tag_PENDINGINFO untouched;
  // When the audit row cannot be written the lookup returns -1 and leaves the structure without
  // the row it found.
  EXPECT_EQ(DB_GetPendingUpdate(Handle(), SCHEDULED, &untouched), -1);
  EXPECT_EQ(Text(untouched.SWPKGNAM), L"");
}

// The PXE proxy reads a client's LOGIN and BOOT rows in one statement:
// for each state of the rows it takes the rows, and books the "Update
// started" rows, that the lookup of each kind takes and books.
TEST_P(PendingSelectionTest, TheImageBootLookupTakesWhatEachKindsLookupTakes) {
  const auto taken = [](int result, const tag_PENDINGINFO& info) {
    // Captures the result code together with the fields that differ between lookups.
    return Taken{result, Text(info.SWPKGNAM), std::to_wstring(info.UPDTYPE), Text(info.SCRIPTPATH), info.SCHDATETIME};
  };
  struct State {
    const char* name;
    std::vector<pending_test::PendingRow> rows;
  };
  // Covers no rows and script-only updates, LOGIN, BOOT or both, ordering by creation and by time,
  // an ERROR row beside them, another client's rows, and type names written in other letter cases.
  const State states[] = {
      {"no rows", {}},
      {"script updates only", {{.mac = kMacA, .package = L"Tool"}, {.mac = kMacA, .package = L"Asked", .type = L"DEMAND"}}},
      {"a LOGIN row", {{.mac = kMacA, .package = L"Login", .type = L"LOGIN"}}},
      {"a BOOT row", {{.mac = kMacA, .package = L"Boot", .type = L"BOOT"}}},
      {"both, beside a script update",
       {{.mac = kMacA, .package = L"Login", .type = L"LOGIN"},
        {.mac = kMacA, .package = L"Boot", .type = L"BOOT"},
        {.mac = kMacA, .package = L"Tool"}}},
      {"LOGIN rows by their creation, the untimed first",
       {{.mac = kMacA, .package = L"Second", .type = L"LOGIN", .scheduled = std::nullopt, .created = MinutesFromNow(-500)},
        {.mac = kMacA, .package = L"First", .type = L"LOGIN", .scheduled = MinutesFromNow(-900), .created = std::nullopt},
        {.mac = kMacA, .package = L"Third", .type = L"LOGIN", .created = MinutesFromNow(-100)}}},
      {"BOOT rows by their time, then their creation",
       {{.mac = kMacA, .package = L"Timed", .type = L"BOOT", .scheduled = MinutesFromNow(-500), .created = std::nullopt},
        {.mac = kMacA, .package = L"Later", .type = L"BOOT", .created = MinutesFromNow(-30)},
        {.mac = kMacA, .package = L"Earlier", .type = L"BOOT", .created = MinutesFromNow(-300)},
        {.mac = kMacA, .package = L"Untimed", .type = L"BOOT", .scheduled = std::nullopt}}},
      {"LOGIN and BOOT rows beside an update in error",
       {{.mac = kMacA, .package = L"Login", .type = L"LOGIN"},
        {.mac = kMacA, .package = L"Boot", .type = L"BOOT"},
        {.mac = kMacA, .package = L"Broken", .status = L"ERROR"}}},
      {"another client's rows",
       {{.mac = kMacB, .package = L"Login", .type = L"LOGIN"}, {.mac = kMacB, .package = L"Boot", .type = L"BOOT"}}},
      {"a LOGIN row in small letters", {{.mac = kMacA, .package = L"Login", .type = L"login"}}},
      {"LOGIN and BOOT rows in other letters",
       {{.mac = kMacA, .package = L"Login", .type = L"Login"}, {.mac = kMacA, .package = L"Boot", .type = L"boot"}}},
  };
  for (const State& state : states) {
    SCOPED_TRACE(state.name);
    // Clears PENDING and LOG so each state starts from only its own rows.
    for (const wchar_t* table : {L"PENDING", L"LOG"}) db().execute(std::wstring(L"DELETE FROM ") + table);
    for (const pending_test::PendingRow& row : state.rows) AddPending(row);

    tag_PENDINGINFO login = ForClient(kMacA);
    tag_PENDINGINFO boot = ForClient(kMacA);
    const Taken loginAlone = taken(DB_GetPendingUpdate(Handle(), LOGIN, &login), login);
    const Taken bootAlone = taken(DB_GetPendingUpdate(Handle(), BOOT, &boot), boot);
    const std::vector<LogRow> bookedAlone = LogRows();
    // Clears the audit rows of the separate lookups so that the combined lookup must write the
    // same ones again.
    db().execute(L"DELETE FROM LOG");

    tag_PENDINGINFO bothLogin;
    tag_PENDINGINFO bothBoot;
    // Starts at 7, a value no lookup returns, so the check shows that the call always writes the
    // LOGIN result.
    int loginFound = 7;
    // The BOOT result is the return value and the LOGIN result comes back through loginFound; both
    // must match the separate lookups.
    const int bootFound = DB_GetPendingImageBoot(Handle(), kMacA, &bothLogin, &loginFound, &bothBoot);
    EXPECT_EQ(taken(loginFound, bothLogin), loginAlone);
    EXPECT_EQ(taken(bootFound, bothBoot), bootAlone);
    EXPECT_EQ(LogRows(), bookedAlone);
  }
}

TEST_P(PendingSelectionTest, TheImageBootLookupFailsForBothKindsWhenItsReadFails) {
  AddPending({.mac = kMacA, .package = L"Boot", .type = L"BOOT"});
  db().execute(L"ALTER TABLE PENDING RENAME TO PENDING_AWAY");
  tag_PENDINGINFO login;
  tag_PENDINGINFO boot;
  int loginFound = 7;
  // A failed read makes both results -1 and fills neither structure.
  EXPECT_EQ(DB_GetPendingImageBoot(Handle(), kMacA, &login, &loginFound, &boot), -1);
  EXPECT_EQ(loginFound, -1);
  EXPECT_EQ(Text(boot.SWPKGNAM), L"");
  // Gives the table back its name so that PENDING exists again after the test.
  db().execute(L"ALTER TABLE PENDING_AWAY RENAME TO PENDING");
}

TEST_P(PendingSelectionTest, BadArgumentsAreRefused) {
  tag_PENDINGINFO noMac;
  int found = 0;
  const long handle = Handle();
  struct Case {
    std::function<int()> call;
    const wchar_t* text;
  };
  // Every refusal returns -1. A null loginFound pointer gets the same message as a null structure,
  // an empty or null MAC is refused, and 4711 is a handle that was never opened.
  const Case cases[] = {
      {[&] { return DB_PeekPendingUpdate(handle, SCHEDULED, nullptr); },
       L"Invalid Pending Info structure address passed."},
      {[&] { return DB_PeekPendingUpdate(handle, LOGIN, &noMac); }, L"Client MAC address must have a value."},
      {[&] { return DB_PeekPendingUpdate(4711, SCHEDULED, &noMac); }, L"Invalid database handle"},
      {[&] { return DB_GetPendingUpdate(handle, SCHEDULED, nullptr); }, L"Invalid PendingInfo passed."},
      {[&] { return DB_GetPendingUpdate(handle, BOOT, &noMac); }, L"Client Mac address can not be empty."},
      {[&] { return DB_GetPendingUpdate(4711, SCHEDULED, &noMac); }, L"Invalid database handle"},
      {[&] { return DB_GetPendingImageBoot(handle, kMacA, &noMac, nullptr, &noMac); }, L"Invalid PendingInfo passed."},
      {[&] { return DB_GetPendingImageBoot(handle, kMacA, nullptr, &found, &noMac); }, L"Invalid PendingInfo passed."},
      {[&] { return DB_GetPendingImageBoot(handle, L"", &noMac, &found, &noMac); },
       L"Client Mac address can not be empty."},
      {[&] { return DB_GetPendingImageBoot(handle, nullptr, &noMac, &found, &noMac); },
       L"Client Mac address can not be empty."},
      {[&] { return DB_GetPendingImageBoot(4711, kMacA, &noMac, &found, &noMac); }, L"Invalid database handle"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(), -1) << tolmira::text::narrow(c.text);
    EXPECT_EQ(std::wstring(DB_GetLastError()), c.text);
  }
}

TEST_P(PendingSelectionTest, AnUnsupportedKindIsAnError) {
  AddPending({.mac = kMacA, .package = L"Tool"});
  tag_PENDINGINFO info;
  // The peek reports an unsupported kind as an error, while the lookup simply finds nothing.
  EXPECT_EQ(DB_PeekPendingUpdate(Handle(), static_cast<UPDATE_TYPE>(7), &info), -1);
  EXPECT_EQ(std::wstring(DB_GetLastError()), L"Pending record contains an unsupported update type");
  EXPECT_EQ(DB_GetPendingUpdate(Handle(), static_cast<UPDATE_TYPE>(7), &info), 0);
}

TEST_P(PendingSelectionTest, TwoThreadsWithTheirOwnHandlesNeverTakeTheSameRow) {
  std::set<std::wstring> all;
  // Seeds 18 rows, six for each of three clients, and records each one as MAC/package.
  for (const wchar_t* mac : {kMacA, kMacB, kMacC}) {
    for (int n = 0; n < 6; ++n) {
      const std::wstring package = L"Package" + std::to_wstring(n);
      AddPending({.mac = mac, .package = package});
      all.insert(std::wstring(mac) + L"/" + package);
    }
  }
  // Lets both threads start peeking together so that their peeks overlap.
  std::latch start(2);
  std::vector<std::wstring> taken[2];
  // Peeks until nothing is due and expects the last result to be 0 rather than an error.
  const auto worker = [&](long handle, std::vector<std::wstring>& mine) {
    start.arrive_and_wait();
    for (;;) {
      tag_PENDINGINFO info;
      const int result = DB_PeekPendingUpdate(handle, SCHEDULED, &info);
      if (result != 1) {
        EXPECT_EQ(result, 0);
        return;
      }
      mine.push_back(Text(info.CLMACADD) + L"/" + Text(info.SWPKGNAM));
    }
  };
  // Each thread has its own handle, so any exclusion between them has to come from the database
  // and the lease.
  const long first = OpenHandle();
  const long second = OpenHandle();
  {
    // The jthreads join when this block ends, so both lists are complete before the checks below.
    std::jthread one(worker, first, std::ref(taken[0]));
    std::jthread two(worker, second, std::ref(taken[1]));
  }
  std::multiset<std::wstring> together(taken[0].begin(), taken[0].end());
  together.insert(taken[1].begin(), taken[1].end());
  // The same total as the set of all rows means no row was taken twice, and the comparison of the
  // sets below means none was missed.
  EXPECT_EQ(together.size(), all.size());
  EXPECT_EQ(std::set<std::wstring>(together.begin(), together.end()), all);
}

TOLMIRA_DB_TEST_SUITE(PendingSelectionTest);
