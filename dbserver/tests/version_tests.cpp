/*
 * Tests for CanUseDB, which reads the VERSION table, compares its stored version with the caller's
 * version as numbers and reports the outcome as a VERERR code. SetVersions rewrites the table
 * before each case. Check calls CanUseDB twice, once without and once with upgrade arguments, and
 * requires both calls to give the same code. The tests cover the numeric comparison, a dropped
 * table that counts as older and passes on the driver's error text, a row that cannot be read, and
 * null arguments.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbserver/tests/support/gorvantrel_test.h"
#include "platform/odbc/error.h"

namespace gorvantrel::testing {
namespace {

class VersionTest : public GorvantrelTest {
 protected:
  // Replaces the VERSION rows with these, in this order.
  void SetVersions(const std::vector<std::pair<std::wstring, int>>& rows) {
    // The table is emptied first so that only the given rows exist. They are inserted in list
    // order because the comparison uses the last row delivered. SWVERSION gets the same text as
    // VERSION.
    sql().execute(L"DELETE FROM VERSION");
    for (const auto& [version, compatible] : rows) {
      sql().execute(L"INSERT INTO VERSION (VERSION, COMPATIBLE, SWVERSION) VALUES (?, ?, ?)",
                    {version, std::int32_t{compatible}, version});
    }
  }

  // The result code of the check, which must succeed the same way whatever
  // the upgrade arguments say.
  VERERR Check(const wchar_t* version) {
    // This is seeded with a code that no case expects, so a call that never writes the result
    // fails the comparison.
    VERERR result = VERERR_UPGRADE_FAILED;
    EXPECT_TRUE(server().CanUseDB(db(), version, L"", FALSE, &result)) << *server().GetLastErrorText();
    VERERR withUpgrade = VERERR_UPGRADE_FAILED;
    // The second call passes an ini path and TRUE. Its result must equal the first, which shows
    // that these upgrade arguments leave the check unchanged.
    EXPECT_TRUE(server().CanUseDB(db(), version, L"C:\\Tolmira\\dbupgrade.ini", TRUE, &withUpgrade));
    EXPECT_EQ(withUpgrade, result) << version;
    return result;
  }
};

// Both sides are read as leading numbers. Stored "3.0" is below the caller's "3.02", giving OLDER.
// "1e1" reads as 10, which is above 9.5, and with COMPATIBLE 0 that gives NEWER_INCOMPATIBLE.
// "release" and an empty caller text both read as 0. Leading spaces and trailing text are ignored,
// so "  3.02 beta" equals "3.020". Only when the stored version is newer does COMPATIBLE choose
// between the two NEWER codes.
TEST_P(VersionTest, TheStoredVersionIsComparedAsANumber) {
  const struct {
    std::vector<std::pair<std::wstring, int>> rows;
    const wchar_t* caller;
    VERERR expected;
  } cases[] = {
      {{{L"3.02", 0}}, L"3.02", VERERR_SAME_VERSION},
      {{{L"3.0", 0}}, L"3.02", VERERR_OLDER},
      {{{L"3.1", 1}}, L"3.02", VERERR_NEWER_COMPATIBLE},
      {{{L"3.1", 0}}, L"3.02", VERERR_NEWER_INCOMPATIBLE},
      {{{L"3.0", 0}}, L"3.00", VERERR_SAME_VERSION},
      {{{L"  3.02 beta", 0}}, L"3.020", VERERR_SAME_VERSION},
      {{{L"+4", 1}}, L" 3.99x", VERERR_NEWER_COMPATIBLE},
      {{{L"1e1", 0}}, L"9.5", VERERR_NEWER_INCOMPATIBLE},
      {{{L".5", 0}}, L"0.5", VERERR_SAME_VERSION},
      {{{L"release", 0}}, L"0", VERERR_SAME_VERSION},
      {{{L"release", 0}}, L"3.02", VERERR_OLDER},
      {{{L"3.02", 0}}, L"", VERERR_NEWER_INCOMPATIBLE},
      // Only the leading number of a long text counts.
      {{{L"3.02" + std::wstring(40, L'0') + L"7", 0}}, L"3.02", VERERR_SAME_VERSION},
      // The last row delivered is the one compared.
      {{{L"3.0", 1}, {L"3.02", 0}}, L"3.02", VERERR_SAME_VERSION},
      {{{L"3.02", 0}, {L"3.1", 1}}, L"3.02", VERERR_NEWER_COMPATIBLE},
      // An empty table counts as version 0.
      {{}, L"3.02", VERERR_OLDER},
      {{}, L"0.0", VERERR_SAME_VERSION},
  };
  for (const auto& c : cases) {
    SetVersions(c.rows);
    // The failure message names the last stored row, or "(none)" for an empty table, together with
    // the caller's text.
    EXPECT_EQ(Check(c.caller), c.expected) << (c.rows.empty() ? L"(none)" : c.rows.back().first) << " vs "
                                           << c.caller;
  }
}

// After the table is dropped, a plain query records the driver's error text. CanUseDB must report
// OLDER and leave that same text, cut to 255 characters, as its last error.
TEST_P(VersionTest, ADatabaseWithoutTheTableCountsAsOlder) {
  sql().execute(L"DROP TABLE VERSION");
  std::wstring probeMessage;
  try {
    sql().execute(L"Select * from VERSION");
  } catch (const tolmira::odbc::Error& error) {
    // Only the first 255 characters are kept, because the server's error text is expected to match
    // at that length.
    probeMessage = error.message().substr(0, 255);
  }
  ASSERT_FALSE(probeMessage.empty());
  EXPECT_EQ(Check(L"3.02"), VERERR_OLDER);
  EXPECT_EQ(*server().GetLastErrorText(), probeMessage);
}

TEST_P(VersionTest, ARowThatCannotBeReadFails) {
  sql().execute(L"DROP TABLE VERSION");
  // The recreated table has only a VERSION column, so the row lacks the COMPATIBLE value the check
  // reads.
  sql().execute(L"CREATE TABLE VERSION (VERSION VARCHAR(25))");
  sql().execute(L"INSERT INTO VERSION (VERSION) VALUES ('3.02')");
  // The result is seeded with SAME_VERSION so that the overwrite to VERERR_UNREADABLE is visible.
  VERERR result = VERERR_SAME_VERSION;
  EXPECT_FALSE(server().CanUseDB(db(), L"3.02", nullptr, FALSE, &result));
  EXPECT_EQ(result, VERERR_UNREADABLE);
  EXPECT_FALSE(server().GetLastErrorText()->empty());
}

TEST_P(VersionTest, MissingArgumentsAreRefused) {
  VERERR result = VERERR_UPGRADE_FAILED;
  // A null result pointer is refused with its own text. Null version and null database are refused
  // too, and result keeps its seed, which shows nothing was written.
  EXPECT_FALSE(server().CanUseDB(db(), L"3.02", nullptr, FALSE, nullptr));
  EXPECT_EQ(*server().GetLastErrorText(), L"Invalid pointer passed.");
  EXPECT_FALSE(server().CanUseDB(db(), nullptr, nullptr, FALSE, &result));
  EXPECT_FALSE(server().CanUseDB(nullptr, L"3.02", nullptr, FALSE, &result));
  EXPECT_EQ(result, VERERR_UPGRADE_FAILED);
}

TOLMIRA_DB_TEST_SUITE(VersionTest);

}  // namespace
}  // namespace gorvantrel::testing
