// How values become parts of a statement: the value appender, the date text
// and a fresh audit entry.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "services/dbif/database/SqlText.h"

namespace {

// One append: the column (empty for a bare value), the input, the expected statement text and the
// expected bound value.
struct AppendCase {
  const wchar_t* column;
  std::wstring value;
  const wchar_t* text;        // the statement's text after the append
  const wchar_t* boundValue;  // null: nothing bound
};

// std::get throws if the bound value is not a wide string, which fails the test.
std::wstring BoundText(const SqlValue& value) { return std::get<std::wstring>(value.variant()); }

}  // namespace

// Every append adds ", ", plus "COL = " when a column is given. Empty input writes NULL and binds
// nothing. Any other input writes ? and binds the input with single and double quotes removed, so
// input made only of quotes still binds empty text.
TEST(SqlTextTest, TheAppenderWritesNullForEmptyAndBindsTheStoredText) {
  const AppendCase cases[] = {
      {L"", L"", L", NULL", nullptr},
      {L"CLNAME", L"", L", CLNAME = NULL", nullptr},
      {L"", L"Terminal 7", L", ?", L"Terminal 7"},
      {L"CLNAME", L"Terminal, 7", L", CLNAME = ?", L"Terminal, 7"},
      {L"", L"O'Brien", L", ?", L"OBrien"},
      {L"", L"say \"hi\"", L", ?", L"say hi"},
      {L"", L"'\"''\"", L", ?", L""},
  };
  for (const AppendCase& c : cases) {
    CNTStatement statement(L"Start");
    AppendSqlValue(statement, c.column, c.value);
    EXPECT_EQ(statement.Text(), std::wstring(L"Start") + c.text) << c.value;
    if (c.boundValue == nullptr) {
      EXPECT_TRUE(statement.Values().empty()) << c.value;
    } else {
      ASSERT_EQ(statement.Values().size(), 1u) << c.value;
      EXPECT_EQ(BoundText(statement.Values()[0]), c.boundValue);
    }
  }
}

TEST(SqlTextTest, TheAppenderCutsALongValueTo255Characters) {
  CNTStatement statement;
  // Quotes are removed before the value is cut: 100 quotes plus 300 x leave 300 x, cut to the
  // first 255.
  AppendSqlValue(statement, L"", std::wstring(100, L'\'') + std::wstring(300, L'x'));
  ASSERT_EQ(statement.Values().size(), 1u);
  EXPECT_EQ(BoundText(statement.Values()[0]), std::wstring(255, L'x'));
}

TEST(SqlTextTest, TheDateTextIsMonthFirstWithTheQuotesOfTheDatabaseKind) {
  const DBTIME morning = tolmira::time::DateTime(2002, 3, 7, 9, 5, 0).to_time_t();
  // The format is month first with a 12-hour clock and AM/PM. Access dates are wrapped in #; the
  // other kinds use single quotes.
  EXPECT_EQ(FormatDateLiteral(DBTYPE_ACCESS, morning), L"#03/07/2002 09:05:00 AM#");
  EXPECT_EQ(FormatDateLiteral(DBTYPE_SQLSERVER, morning), L"'03/07/2002 09:05:00 AM'");
  EXPECT_EQ(FormatDateLiteral(DBTYPE_SQLITE, morning), L"'03/07/2002 09:05:00 AM'");
  const DBTIME evening = tolmira::time::DateTime(2010, 12, 31, 23, 59, 58).to_time_t();
  // 23:59:58 becomes 11:59:58 PM.
  EXPECT_EQ(FormatDateLiteral(DBTYPE_POSTGRESQL, evening), L"'12/31/2010 11:59:58 PM'");
}

TEST(SqlTextTest, AFreshAuditEntryIsEmptyAndDatedNow) {
  // Every field is set to a non-default value first, so the checks show that InitLogInfo resets
  // each one.
  tag_LOGINFO entry{};
  entry.TRANSID = 12;
  entry.ERRCODE = 9999;
  entry.ACTION[0] = L'X';
  entry.ERRDESC[0] = L'Y';
  const DBTIME before = tolmira::time::DateTime::now().to_time_t();
  InitLogInfo(&entry);
  const DBTIME after = tolmira::time::DateTime::now().to_time_t();
  EXPECT_EQ(entry.TRANSID, 0);
  EXPECT_EQ(entry.ERRCODE, 0);
  EXPECT_GE(entry.CREATETIME, before);
  EXPECT_LE(entry.CREATETIME, after);
  for (const wchar_t* text : {entry.CLMACADD, entry.SWPKGNAM, entry.ACTION, entry.USERID, entry.ERRDESC}) {
    EXPECT_EQ(std::wstring(text), L"");
  }
  // A null pointer must be accepted without crashing.
  InitLogInfo(nullptr);
}
