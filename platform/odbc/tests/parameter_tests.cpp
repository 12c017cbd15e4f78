/*
 * Checks that values bound to placeholders reach the database as data and compare as the database
 * compares them. Awkward texts come back unchanged, text comparison ignores letter case and one
 * prepared statement runs again with new values. Timestamps order against rows written as text,
 * and a text holding a NUL is refused. Each test creates the sample table itself.
 */
#include <gtest/gtest.h>

#include "platform/odbc/error.h"
#include "platform/odbc/statement/statement.h"
#include "platform/odbc/tests/sample_table.h"
#include "platform/text/text.h"
#include "testing/db/db_fixture.h"

namespace tolmira::odbc {
namespace {

class ParameterTest : public testing::DbTest {};

TEST_P(ParameterTest, QuotesAndSemicolonsArriveUnchanged) {
  create_sample_table(db());
  // Each value would change a statement's meaning if pasted into its text; no two are equal even
  // ignoring case, so each lookup below must count exactly one row.
  const std::vector<std::wstring> values = {
      L"O'Brien",     L"it''s",  L"a;b",        L"'; DROP TABLE SAMPLE; --", L"\"quoted\"", L"back\\slash",
      L"? and :name", L"{x}}",   L"100%_match", L"line\nbreak\ttab",         L"  padded  ", L"\u00e9t\u00e9 \u0434\u0430"};
  Statement insert(db(), L"INSERT INTO SAMPLE (NAME) VALUES (?)");
  for (const std::wstring& value : values) insert.execute({value});

  Statement find(db(), L"SELECT COUNT(*) FROM SAMPLE WHERE NAME = ?");
  for (const std::wstring& value : values) {
    find.execute({value});
    ASSERT_TRUE(find.fetch());
    EXPECT_EQ(find.get_int64(1), 1) << text::narrow(value);
  }

  Statement all(db(), L"SELECT NAME FROM SAMPLE ORDER BY ID");
  all.execute();
  std::vector<std::wstring> read;
  while (all.fetch()) read.push_back(all.get_text(1).value_or(L"<NULL>"));
  EXPECT_EQ(read, values);
}

TEST_P(ParameterTest, TextComparisonIgnoresLetterCase) {
  create_sample_table(db());
  db().execute(L"INSERT INTO SAMPLE (NAME) VALUES (?)", {L"MixedCase"});
  // Only MixedCase is stored; equality, LIKE and IN each match it in other letter cases.
  EXPECT_EQ(db().query_int64(L"SELECT COUNT(*) FROM SAMPLE WHERE NAME = ?", {L"mixedCASE"}), 1);
  EXPECT_EQ(db().query_int64(L"SELECT COUNT(*) FROM SAMPLE WHERE NAME LIKE ?", {L"mIXED%"}), 1);
  EXPECT_EQ(db().query_int64(L"SELECT COUNT(*) FROM SAMPLE WHERE NAME IN (?, ?)", {L"x", L"MIXEDCASE"}), 1);
}

TEST_P(ParameterTest, OnePreparedStatementRunsAgainWithNewValues) {
  create_sample_table(db());
  Statement insert(db(), L"INSERT INTO SAMPLE (NAME, NUM32) VALUES (?, ?)");
  for (std::int32_t i = 1; i <= 5; ++i) insert.execute({L"row", i});

  // Run again while the cursor of the last run is still on its first row.
  Statement above(db(), L"SELECT NUM32 FROM SAMPLE WHERE NUM32 > ? ORDER BY NUM32 LIMIT ?");
  // Floors 0, 2 and 4 must yield 1, 3 and 5 first, so each run uses its own values and not the
  // earlier cursor.
  for (std::int32_t floor : {0, 2, 4}) {
    above.execute({floor, 2});
    ASSERT_TRUE(above.fetch());
    EXPECT_EQ(above.get_int32(1), floor + 1);
  }
  above.close();
  // Only row 5 lies above 4, so a limit of 10 still gives one row.
  above.execute({4, 10});
  EXPECT_TRUE(above.fetch());
  EXPECT_FALSE(above.fetch());
}

TEST_P(ParameterTest, TimestampParameterEqualsAndOrdersWithRowsWrittenAsText) {
  create_sample_table(db());
  db().execute(L"INSERT INTO SAMPLE (ID, STAMP) VALUES (1, '2024-01-02 03:04:05')");
  const std::wstring count = L"SELECT COUNT(*) FROM SAMPLE WHERE STAMP ";
  // The row was stored with no fraction. A parameter half a second later lies above it and one a
  // millisecond earlier lies below it, so comparisons see the fraction.
  EXPECT_EQ(db().query_int64(count + L"= ?", {Timestamp{2024, 1, 2, 3, 4, 5, 0}}), 1);
  EXPECT_EQ(db().query_int64(count + L"< ?", {Timestamp{2024, 1, 2, 3, 4, 5, 500000000}}), 1);
  EXPECT_EQ(db().query_int64(count + L"> ?", {Timestamp{2024, 1, 2, 3, 4, 4, 999000000}}), 1);
  EXPECT_EQ(db().query_int64(count + L"< ?", {Timestamp{2024, 1, 2, 3, 4, 5, 0}}), 0);
}

// A driver ends a text at a NUL: such a text is refused, never stored cut.
TEST_P(ParameterTest, ATextWithANulIsRefused) {
  create_sample_table(db());
  const std::wstring cut(L"a\0b", 3);
  try {
    db().execute(L"INSERT INTO SAMPLE (NAME) VALUES (?)", {cut});
    ADD_FAILURE() << "stored";
  } catch (const Error& error) {
    EXPECT_EQ(error.sqlstate(), sqlstate::kCharacterNotInRepertoire);
    EXPECT_NE(error.message().find(L"NUL"), std::wstring::npos);
  }
  // The refused insert leaves the table empty.
  EXPECT_EQ(db().query_int64(L"SELECT COUNT(*) FROM SAMPLE"), 0);
}

TOLMIRA_DB_TEST_SUITE(ParameterTest);

}  // namespace
}  // namespace tolmira::odbc
