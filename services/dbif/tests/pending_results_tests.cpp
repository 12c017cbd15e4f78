// What became of a pending update: the status and type reports, success
// with the package history and the rescheduling around a reboot, and the
// other outcomes, on both engines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "services/dbif/pending/PendingScript.h"
#include "services/dbif/Vosk.h"
#include "testing/db/pending_test.h"
#include "testing/db/refused_writes.h"

using namespace pending_test;
using tolmira::text::copy_bounded;

namespace {

// Tests how a service's report on a pending update changes the database. The reports go through
// DB_SetPendingStatus, DB_SetUpdateType and DB_SetPendingUpdate, and ScriptEndsWithReboot is
// tested on its own. Report builds the tag_PENDINGINFO a service would send, and WriteScript puts
// script files under a temporary root. PendingResultsTest adds readers for a row's scheduled time
// and a client's CLSWPKGS history numbers. Each test seeds PENDING and CLSWPKGS rows through the
// shared fixture, sends one or more reports, then reads back the stored rows and the LOG audit
// rows.
constexpr const wchar_t* kMacA = L"00A0C9000001";
constexpr const wchar_t* kMacB = L"00A0C9000002";
// Left in DB_GetLastError when the audit row cannot be written even though the outcome was stored
// and the call returned 1.
constexpr const wchar_t* kAuditFailed = L"Fail to make the log after successfully update PENDDING record";

// A time well away from now, with seconds, so that the minute rounding of
// the reboot window shows.
const DateTime kWhen(2030, 5, 6, 10, 0, 45);
// Offsets kWhen (10:00:45) by minutes and seconds, for example After(9, 14) is 10:09:59 and
// After(-60) is 09:00:45.
DateTime After(int minutes, int seconds = 0) { return kWhen + Span(0, 0, minutes, seconds); }

// A report as a service makes it from the record that selection filled.
tag_PENDINGINFO Report(const std::wstring& mac, const std::wstring& package, PENDING_STATUS status,
                       UPDATE_TYPE type = SCHEDULED) {
  // SCHDATETIME is always kWhen, so a report never carries the time the rows were moved to.
  tag_PENDINGINFO info;
  copy_bounded(info.CLMACADD, std::wstring_view(mac));
  copy_bounded(info.SWPKGNAM, std::wstring_view(package));
  copy_bounded(info.SWPKGCAT, L"Applications");
  copy_bounded(info.CRTUSER, L"admin");
  info.STATUS = status;
  info.UPDTYPE = type;
  info.SCHDATETIME = kWhen.to_time_t();
  return info;
}

std::filesystem::path WriteScript(const std::filesystem::path& folder, const std::string& name,
                                  const std::string& content) {
  const std::filesystem::path path = folder / name;
  // Opens in binary mode so the "\r\n" and "\n" line ends in the cases reach the file exactly as
  // written.
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

}  // namespace

TEST(ScriptEndsWithRebootTest, TheLastCommandDecides) {
  const tolmira::testing::TempRoot root;
  struct Case {
    const char* content;
    bool reboots;
  };
  // The last line that is not blank decides, ignoring case, and it may carry arguments after RB. A
  // leading ';', any later command, another word or a file with only blank lines means no reboot.
  const Case cases[] = {
      {"copy a b\r\nRB\r\n", true},
      {"copy a b\nrb \"5\" \"10\"\r\n\r\n", true},
      {"copy a b\r\nrB", true},
      {"RB\r\n", true},
      {"copy a b\r\n;RB\r\n", false},
      {"RB\r\necho done\r\n", false},
      {"copy a b\r\n12 \"3\"\r\n", false},
      {"B\r\n", false},
      {"\r\n  \r\n", false},
      {"", false},
  };
  for (const Case& c : cases) {
    const std::filesystem::path script = WriteScript(root.path(), "script.tsp", c.content);
    EXPECT_EQ(ScriptEndsWithReboot(script.wstring()), c.reboots) << c.content;
  }
  // A missing file and an empty path both count as not rebooting, so no exception or error has to
  // be handled.
  EXPECT_FALSE(ScriptEndsWithReboot((root.path() / "missing.tsp").wstring()));
  EXPECT_FALSE(ScriptEndsWithReboot(L""));
}

class PendingResultsTest : public PendingTest {
 protected:
  // Returns nullopt when the row is gone, so a deleted row and a moved time can be told apart.
  std::optional<DateTime> Scheduled(const std::wstring& mac, const std::wstring& package) {
    const std::optional<CNTPendingRecordset::Row> row = Stored(mac, package);
    if (!row) return std::nullopt;
    return DateTime::from_time_t(row->SCHDATETIME);
  }

  // The TRANSIDs of the client's package history, lowest first.
  std::vector<std::int64_t> History(const std::wstring& mac) {
    tolmira::odbc::Statement select(db(), L"SELECT TRANSID FROM CLSWPKGS WHERE CLMACADD = ? ORDER BY TRANSID");
    select.execute({mac});
    std::vector<std::int64_t> numbers;
    while (select.fetch()) numbers.push_back(select.get_int32(1).value_or(-1));
    return numbers;
  }

  void AddHistory(const std::wstring& mac, std::int32_t number) {
    InsertRow(L"CLSWPKGS", {{L"CLMACADD", mac}, {L"SWPKGNAM", L"Old" + std::to_wstring(number)}, {L"TRANSID", number}});
  }
};

TEST_P(PendingResultsTest, StatusAndTypeReportsCountATryForEachStart) {
  // Starts at one try. Each report that carries INPROGRESS adds one try, whether it goes through
  // the status call or the type call.
  AddPending({.mac = kMacA, .package = L"Tool", .tries = 1});
  tag_PENDINGINFO info = Report(kMacA, L"Tool", INPROGRESS, BOOT);

  ASSERT_EQ(DB_SetPendingStatus(Handle(), &info), 1) << DB_GetLastError();
  EXPECT_EQ(Text(Stored(kMacA, L"Tool")->STATUS), L"INPROGRESS");
  EXPECT_EQ(Stored(kMacA, L"Tool")->TIMESTRIED, 2);
  ASSERT_EQ(DB_SetUpdateType(Handle(), &info), 1) << DB_GetLastError();
  EXPECT_EQ(Text(Stored(kMacA, L"Tool")->UPDTYPE), L"BOOT");
  EXPECT_EQ(Stored(kMacA, L"Tool")->TIMESTRIED, 3);

  // Reports with PENDING and LOGIN change the status and type columns but not TIMESTRIED, which
  // stays at 3.
  info.STATUS = PENDING;
  info.UPDTYPE = LOGIN;
  ASSERT_EQ(DB_SetPendingStatus(Handle(), &info), 1) << DB_GetLastError();
  ASSERT_EQ(DB_SetUpdateType(Handle(), &info), 1) << DB_GetLastError();
  const CNTPendingRecordset::Row row = *Stored(kMacA, L"Tool");
  EXPECT_EQ(Text(row.STATUS), L"PENDING");
  EXPECT_EQ(Text(row.UPDTYPE), L"LOGIN");
  EXPECT_EQ(row.TIMESTRIED, 3);

  // A start reported for a row that is gone changes nothing.
  tag_PENDINGINFO gone = Report(kMacA, L"Gone", INPROGRESS);
  // Unlike DB_SetPendingUpdate, these two calls fail for a missing row and do not create one.
  EXPECT_EQ(DB_SetPendingStatus(Handle(), &gone), 0);
  EXPECT_EQ(DB_SetUpdateType(Handle(), &gone), 0);
  EXPECT_EQ(Count(L"PENDING", L"SWPKGNAM", L"Gone"), 0);
}

TEST_P(PendingResultsTest, BadReportsAreRefused) {
  const long handle = Handle();
  tag_PENDINGINFO noMac = Report(L"", L"Tool", PENDING);
  tag_PENDINGINFO noPackage = Report(kMacA, L"", PENDING);
  // Status and type values outside the enumerations, as cast here, are refused before any row is
  // read.
  tag_PENDINGINFO badStatus = Report(kMacA, L"Tool", static_cast<PENDING_STATUS>(6));
  tag_PENDINGINFO negativeStatus = Report(kMacA, L"Tool", static_cast<PENDING_STATUS>(-1));
  tag_PENDINGINFO badType = Report(kMacA, L"Tool", PENDING, static_cast<UPDATE_TYPE>(4));
  tag_PENDINGINFO good = Report(kMacA, L"Tool", PENDING);
  constexpr const wchar_t* kEmptyKey = L"Client Mac address or software package name can not be empty";
  struct Case {
    std::function<int()> call;
    const wchar_t* text;
  };
  // Each call checks the pointer before the key fields and has its own wording for a null pointer.
  // 4711 is a handle that was never opened.
  const Case cases[] = {
      {[&] { return DB_SetPendingStatus(handle, nullptr); }, L"Invalid Pending Info structure address passed"},
      {[&] { return DB_SetUpdateType(handle, nullptr); }, L"Invalid PendingInfo passed."},
      {[&] { return DB_SetPendingUpdate(handle, nullptr, L""); }, L"Invalid PendingInfo passed."},
      {[&] { return DB_SetPendingStatus(handle, &noMac); }, kEmptyKey},
      {[&] { return DB_SetUpdateType(handle, &noPackage); }, kEmptyKey},
      {[&] { return DB_SetPendingUpdate(handle, &noMac, L""); }, kEmptyKey},
      {[&] { return DB_SetPendingStatus(handle, &badStatus); }, L"Invalid pending status passed."},
      {[&] { return DB_SetPendingStatus(handle, &negativeStatus); }, L"Invalid pending status passed."},
      {[&] { return DB_SetUpdateType(handle, &badType); }, L"Invalid update type passed."},
      {[&] { return DB_SetPendingStatus(4711, &good); }, L"Invalid database handle"},
      {[&] { return DB_SetPendingUpdate(4711, &good, L""); }, L"Invalid database handle"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(), 0) << tolmira::text::narrow(c.text);
    EXPECT_EQ(std::wstring(DB_GetLastError()), c.text);
  }
}

TEST_P(PendingResultsTest, APackageThatRebootsMovesTheClientsUpdatesWithinTenMinutes) {
  // The 30 stored here becomes the shift in minutes for the moved rows: Soon goes from 10:09:59 to
  // 10:39:59 and Earlier from 09:00:45 to 09:30:45.
  ASSERT_EQ(
      tolmira::registry::write_dword(tolmira::registry::HKEY_LOCAL_MACHINE, L"Software\\Tolmira", L"PostImageWait", 30),
      ERROR_SUCCESS);
  AddPending({.mac = kMacA, .package = L"Tool", .scheduled = kWhen, .status = L"INPROGRESS"});
  AddPending({.mac = kMacA, .package = L"Soon", .type = L"LOGIN", .scheduled = After(9, 14)});
  AddPending({.mac = kMacA, .package = L"Edge", .type = L"LOGIN", .scheduled = After(9, 15)});
  AddPending({.mac = kMacA, .package = L"Earlier", .scheduled = After(-60), .status = L"ERROR"});
  AddPending({.mac = kMacA, .package = L"Untimed", .scheduled = std::nullopt});
  AddPending({.mac = kMacB, .package = L"Other", .scheduled = After(1)});
  for (const std::int32_t number : {1, 2, 5}) AddHistory(kMacA, number);
  AddHistory(kMacB, 7);

  tag_PENDINGINFO info = Report(kMacA, L"Tool", UPDATE_SUCCESS);
  // The script's last command is RB with an argument, which makes this success a rebooting one.
  const std::filesystem::path script = WriteScript(Root().path(), "tool.tsp", "copy a b\r\nRB \"5\"\r\n");
  copy_bounded(info.SCRIPTPATH, std::wstring_view(script.wstring()));
  ASSERT_EQ(DB_SetPendingUpdate(Handle(), &info, L""), 1) << DB_GetLastError();

  EXPECT_FALSE(Stored(kMacA, L"Tool"));
  // Soon (10:09:59) moves and turns SCHEDULED, while Edge (10:10:00) keeps its time and LOGIN
  // type. The window therefore ends ten minutes after kWhen's minute without its 45 seconds.
  EXPECT_EQ(Scheduled(kMacA, L"Soon"), After(39, 14));
  EXPECT_EQ(Text(Stored(kMacA, L"Soon")->UPDTYPE), L"SCHEDULED");
  EXPECT_EQ(Scheduled(kMacA, L"Edge"), After(9, 15));
  EXPECT_EQ(Text(Stored(kMacA, L"Edge")->UPDTYPE), L"LOGIN");
  // Rows scheduled before the reported one move too, whatever their status, while a row without a
  // time and the other client's rows stay.
  EXPECT_EQ(Scheduled(kMacA, L"Earlier"), After(-30));
  EXPECT_EQ(Text(Stored(kMacA, L"Earlier")->STATUS), L"ERROR");
  EXPECT_EQ(Stored(kMacA, L"Untimed")->SCHDATETIME, kNoDate);
  EXPECT_EQ(Scheduled(kMacB, L"Other"), After(1));

  // The new history row gets one more than the client's highest TRANSID (5 gives 6), counting only
  // this client's rows, and a send time.
  EXPECT_EQ(History(kMacA), (std::vector<std::int64_t>{1, 2, 5, 6}));
  EXPECT_EQ(History(kMacB), std::vector<std::int64_t>{7});
  EXPECT_EQ(db().query_int64(L"SELECT COUNT(*) FROM CLSWPKGS WHERE TRANSID = 6 AND SWPKGNAM = 'Tool' AND "
                             L"SENDTIME IS NOT NULL"),
            1);
  EXPECT_EQ(LogRows(), (std::vector<LogRow>{{L"Update succeeded", kMacA, L"Tool", L"admin", std::nullopt, 0}}));
}

TEST_P(PendingResultsTest, APackageThatDoesNotRebootIsBookedAfterTheHighestNumber) {
  // The RB is commented out with ';', so this success moves no other row.
  const std::filesystem::path script = WriteScript(Root().path(), "tool.tsp", "copy a b\r\n;RB\r\n");
  struct Case {
    std::vector<std::int32_t> history;
    std::int64_t booked;
  };
  // A highest number that is negative, or one more than which would not
  // fit, starts again at 1.
  const Case cases[] = {
      {{}, 1}, {{1, 2, 5}, 6}, {{-3}, 1}, {{3, -5}, 4}, {{2147483646}, 2147483647}, {{2147483647}, 1},
  };
  for (const Case& c : cases) {
    db().execute(L"DELETE FROM PENDING");
    db().execute(L"DELETE FROM CLSWPKGS");
    AddPending({.mac = kMacA, .package = L"Tool", .scheduled = kWhen});
    AddPending({.mac = kMacA, .package = L"Soon", .scheduled = After(2)});
    for (const std::int32_t number : c.history) AddHistory(kMacA, number);

    tag_PENDINGINFO info = Report(kMacA, L"Tool", UPDATE_SUCCESS);
    copy_bounded(info.SCRIPTPATH, std::wstring_view(script.wstring()));
    ASSERT_EQ(DB_SetPendingUpdate(Handle(), &info, nullptr), 1) << DB_GetLastError();
    EXPECT_FALSE(Stored(kMacA, L"Tool"));
    EXPECT_EQ(Scheduled(kMacA, L"Soon"), After(2));
    EXPECT_EQ(db().query_int64(L"SELECT TRANSID FROM CLSWPKGS WHERE SWPKGNAM = 'Tool'"), c.booked);
    EXPECT_EQ(History(kMacA).size(), c.history.size() + 1);
  }
}

TEST_P(PendingResultsTest, AnImageMovesTheClientsUpdatesByTenMinutesByDefaultAndClearsItsHistory) {
  // The category stored here and the one reported below differ in case, and the report is still
  // treated as an image.
  AddPending({.mac = kMacA, .package = L"Image", .scheduled = kWhen, .category = L"Images"});
  AddPending({.mac = kMacA, .package = L"Soon", .type = L"DEMAND", .scheduled = After(5)});
  AddPending({.mac = kMacB, .package = L"Other", .scheduled = After(5)});
  for (const std::int32_t number : {1, 2}) AddHistory(kMacA, number);
  AddHistory(kMacB, 3);

  tag_PENDINGINFO info = Report(kMacA, L"Image", UPDATE_SUCCESS);
  copy_bounded(info.SWPKGCAT, L"IMAGES");
  ASSERT_EQ(DB_SetPendingUpdate(Handle(), &info, L""), 1) << DB_GetLastError();

  EXPECT_FALSE(Stored(kMacA, L"Image"));
  // Without a registry value the shift is ten minutes: After(5) becomes After(15), and the DEMAND
  // row turns SCHEDULED.
  EXPECT_EQ(Scheduled(kMacA, L"Soon"), After(15));
  EXPECT_EQ(Text(Stored(kMacA, L"Soon")->UPDTYPE), L"SCHEDULED");
  EXPECT_EQ(Scheduled(kMacB, L"Other"), After(5));
  // The image success deletes the client's whole history instead of adding a row; the other
  // client's history stays.
  EXPECT_EQ(History(kMacA), std::vector<std::int64_t>{});
  EXPECT_EQ(History(kMacB), std::vector<std::int64_t>{3});
}

TEST_P(PendingResultsTest, EachOutcomeLeavesItsRowAndAuditRow) {
  struct Case {
    PENDING_STATUS outcome;
    const wchar_t* description;
    const wchar_t* lastChangeUser;
    const wchar_t* status;
    const wchar_t* type;
    std::int32_t tries;
    std::optional<std::wstring> storedDescription;
    std::optional<std::wstring> action;
    std::int32_t code;
    std::optional<std::wstring> auditDescription;
  };
  // For each outcome the table gives the expected status, type, try count, stored description and
  // audit action, code and description. UPDATE_ERROR stores the description without quotes and
  // audits with code 9999. SNOOZE keeps the row PENDING and moves it five minutes from now.
  // NEXT_LOGIN switches it to LOGIN. INPROGRESS adds a try. A PENDING report leaves status and
  // type as stored.
  const Case cases[] = {
      {UPDATE_ERROR, L"It's \"broken\"", L"operator", L"ERROR", L"DEMAND", 2, L"Its broken", L"Update error", 9999,
       L"Its broken"},
      {SNOOZE, L"", L"operator", L"PENDING", L"SCHEDULED", 2, std::nullopt,
       L"Scheduled update is delayed for 5 minutes", 0, std::nullopt},
      {NEXT_LOGIN, L"Later", L"operator", L"PENDING", L"LOGIN", 2, L"Later", L"Update is rescheduled to next login", 0,
       std::nullopt},
      {INPROGRESS, L"", L"", L"INPROGRESS", L"DEMAND", 3, std::nullopt, std::nullopt, 0, std::nullopt},
      {PENDING, L"", L"operator", L"INPROGRESS", L"DEMAND", 2, std::nullopt, std::nullopt, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outcome);
    db().execute(L"DELETE FROM PENDING");
    db().execute(L"DELETE FROM LOG");
    AddPending(
        {.mac = kMacA, .package = L"Tool", .type = L"DEMAND", .scheduled = kWhen, .status = L"INPROGRESS", .tries = 2});
    tag_PENDINGINFO info = Report(kMacA, L"Tool", c.outcome, DEMAND);
    copy_bounded(info.LCUSER, c.lastChangeUser);
    // The quote in PARAM1 is dropped on write, as the check of "ab" below shows.
    copy_bounded(info.PARAM1, L"a'b");
    // Brackets the call with the clock, because LCDATETIME and a snoozed SCHDATETIME are taken
    // from the current time.
    const DateTime before = DateTime::now();
    ASSERT_EQ(DB_SetPendingUpdate(Handle(), &info, c.description), 1) << DB_GetLastError();
    const DateTime after = DateTime::now();

    const CNTPendingRecordset::Row row = *Stored(kMacA, L"Tool");
    EXPECT_EQ(Text(row.STATUS), c.status);
    EXPECT_EQ(Text(row.UPDTYPE), c.type);
    EXPECT_EQ(row.TIMESTRIED, c.tries);
    EXPECT_EQ(Text(row.ERRDESC), c.storedDescription.value_or(L""));
    EXPECT_EQ(Text(row.LCUSER), c.lastChangeUser);
    EXPECT_GE(row.LCDATETIME, before.to_time_t());
    EXPECT_LE(row.LCDATETIME, after.to_time_t());
    EXPECT_EQ(Text(row.PARAM1), L"ab");
    if (c.outcome == SNOOZE) {
      EXPECT_GE(row.SCHDATETIME, (before + Span(0, 0, 5, 0)).to_time_t());
      EXPECT_LE(row.SCHDATETIME, (after + Span(0, 0, 5, 0)).to_time_t());
    } else {
      EXPECT_EQ(row.SCHDATETIME, kWhen.to_time_t());
    }
    EXPECT_EQ(LogRows(), (std::vector<LogRow>{{c.action, kMacA, L"Tool", L"admin", c.auditDescription, c.code}}));
  }
}

TEST_P(PendingResultsTest, ALoginRowReportedAtBootRunsTenMinutesAfterItsTime) {
  // Both LOGIN rows already have one try, and LCUSER is set to 'console' so the test can see
  // whether the report overwrites it.
  AddPending({.mac = kMacA, .package = L"Timed", .type = L"LOGIN", .scheduled = kWhen, .tries = 1});
  AddPending({.mac = kMacA, .package = L"Untimed", .type = L"LOGIN", .scheduled = std::nullopt, .tries = 1});
  db().execute(L"UPDATE PENDING SET LCUSER = 'console'");
  for (const wchar_t* package : {L"Timed", L"Untimed"}) {
    // Reports PENDING with type LOGIN. A timed row becomes SCHEDULED ten minutes after its own
    // time (10:10:45), not after now, and keeps its try count and LCUSER.
    tag_PENDINGINFO info = Report(kMacA, package, PENDING, LOGIN);
    copy_bounded(info.LCUSER, L"dhcp");
    ASSERT_EQ(DB_SetPendingUpdate(Handle(), &info, L""), 1) << DB_GetLastError();
  }
  const CNTPendingRecordset::Row timed = *Stored(kMacA, L"Timed");
  EXPECT_EQ(Text(timed.UPDTYPE), L"SCHEDULED");
  EXPECT_EQ(DateTime::from_time_t(timed.SCHDATETIME), After(10));
  EXPECT_EQ(Text(timed.STATUS), L"PENDING");
  EXPECT_EQ(timed.TIMESTRIED, 1);
  EXPECT_EQ(Text(timed.LCUSER), L"console");
  // A row without a time has nothing to add ten minutes to and stays untimed.
  EXPECT_EQ(Stored(kMacA, L"Untimed")->SCHDATETIME, kNoDate);
}

TEST_P(PendingResultsTest, AReportForARowThatIsGone) {
  // A failure does not bring back the row that an administrator deleted; it
  // is booked all the same.
  tag_PENDINGINFO failed = Report(kMacA, L"Deleted", UPDATE_ERROR);
  ASSERT_EQ(DB_SetPendingUpdate(Handle(), &failed, L"disk full"), 1) << DB_GetLastError();
  EXPECT_FALSE(Stored(kMacA, L"Deleted"));
  const std::vector<LogRow> failure{{L"Update error", kMacA, L"Deleted", L"admin", L"disk full", 9999}};
  EXPECT_EQ(LogRows(), failure);

  // Any other outcome files the update again, without an audit row.
  tag_PENDINGINFO snoozed = Report(kMacA, L"Snoozed", SNOOZE);
  copy_bounded(snoozed.PARAM2, L"p2");
  // The recreated row takes its time from the report (kWhen), not five minutes from now, and the
  // description "ignored" is not stored.
  ASSERT_EQ(DB_SetPendingUpdate(Handle(), &snoozed, L"ignored"), 1) << DB_GetLastError();
  const std::optional<CNTPendingRecordset::Row> row = Stored(kMacA, L"Snoozed");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->ORDER, 0);
  EXPECT_EQ(Text(row->UPDTYPE), L"SCHEDULED");
  EXPECT_EQ(row->SCHDATETIME, kWhen.to_time_t());
  EXPECT_EQ(Text(row->STATUS), L"PENDING");
  EXPECT_EQ(row->TIMESTRIED, 1);
  EXPECT_EQ(row->MAXPOST, 0);
  EXPECT_EQ(Text(row->CRTUSER), L"admin");
  EXPECT_EQ(Text(row->LCUSER), L"");
  EXPECT_NE(row->CRTDATETIME, kNoDate);
  EXPECT_EQ(Text(row->PARAM2), L"p2");
  EXPECT_EQ(Text(row->ERRDESC), L"");
  EXPECT_EQ(LogRows(), failure);
}

TEST_P(PendingResultsTest, AFailedAuditRowLeavesTheOutcomeStanding) {
  AddPending({.mac = kMacA, .package = L"Broken"});
  AddPending({.mac = kMacA, .package = L"Done"});
  // Renaming LOG makes every audit insert fail while the PENDING and CLSWPKGS writes still work.
  db().execute(L"ALTER TABLE LOG RENAME TO LOG_AWAY");

  tag_PENDINGINFO failed = Report(kMacA, L"Broken", UPDATE_ERROR);
  EXPECT_EQ(DB_SetPendingUpdate(Handle(), &failed, L"no space"), 1);
  EXPECT_EQ(std::wstring(DB_GetLastError()), kAuditFailed);
  EXPECT_EQ(Text(Stored(kMacA, L"Broken")->STATUS), L"ERROR");

  tag_PENDINGINFO done = Report(kMacA, L"Done", UPDATE_SUCCESS);
  EXPECT_EQ(DB_SetPendingUpdate(Handle(), &done, L""), 1);
  EXPECT_EQ(std::wstring(DB_GetLastError()), kAuditFailed);
  EXPECT_FALSE(Stored(kMacA, L"Done"));
  // The success is still booked, with TRANSID 1 because the client had no history.
  EXPECT_EQ(History(kMacA), std::vector<std::int64_t>{1});
}

TEST_P(PendingResultsTest, AFailureAfterTheDeleteLeavesTheUpdatePending) {
  // The history write fails where a crash after the delete would stop the
  // booking: the update stays pending, never lost half booked.
  AddPending({.mac = kMacA, .package = L"Tool"});
  AddPending({.mac = kMacA, .package = L"Image", .category = L"Images"});
  AddHistory(kMacA, 1);
  // refuse_writes makes the named write on CLSWPKGS fail with the given text. Inserts fail for the
  // package success and deletes fail for the image success, and each text should show up in the
  // error.
  tolmira::testing::refuse_writes(db(), engine(), L"NOHISTORY", L"INSERT", L"CLSWPKGS", L"history refused");
  tolmira::testing::refuse_writes(db(), engine(), L"KEEPHISTORY", L"DELETE", L"CLSWPKGS", L"history kept");

  tag_PENDINGINFO package = Report(kMacA, L"Tool", UPDATE_SUCCESS);
  EXPECT_EQ(DB_SetPendingUpdate(Handle(), &package, L""), 0);
  EXPECT_NE(std::wstring(DB_GetLastError()).find(L"history refused"), std::wstring::npos) << DB_GetLastError();
  // The history write fails after the pending row was deleted, and the row is back, so both writes
  // are undone together.
  EXPECT_TRUE(Stored(kMacA, L"Tool"));

  tag_PENDINGINFO image = Report(kMacA, L"Image", UPDATE_SUCCESS);
  copy_bounded(image.SWPKGCAT, L"IMAGES");
  EXPECT_EQ(DB_SetPendingUpdate(Handle(), &image, L""), 0);
  EXPECT_NE(std::wstring(DB_GetLastError()).find(L"history kept"), std::wstring::npos) << DB_GetLastError();
  EXPECT_TRUE(Stored(kMacA, L"Image"));

  // Neither report left a history change or an audit row behind.
  EXPECT_EQ(History(kMacA), std::vector<std::int64_t>{1});
  EXPECT_EQ(LogRows(), std::vector<LogRow>{});
}

TOLMIRA_DB_TEST_SUITE(PendingResultsTest);
