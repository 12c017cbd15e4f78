// Keys folded as the database compares its case-insensitive texts, on
// SQLite and on PostgreSQL under a UTF-8 and under the C character type:
// two texts have one folded key exactly when the database takes them for
// one.
#include "platform/odbc/folded_key.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/odbc/tests/sample_table.h"
#include "platform/text/text.h"
#include "testing/db/db_fixture.h"

namespace tolmira::odbc {
namespace {

class FoldedKeyTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (HasFatalFailure()) return;
    create_sample_table(db());
  }

  // Whether the database's case-insensitive column holds `b` as the row it
  // holds `a` in.
  bool database_compares_equal(const std::wstring& a, const std::wstring& b) {
    db().execute(L"DELETE FROM SAMPLE");
    db().execute(L"INSERT INTO SAMPLE (NAME) VALUES (?)", {a});
    return db().query_int64(L"SELECT COUNT(*) FROM SAMPLE WHERE NAME = ?", {b}).value_or(0) == 1;
  }
};

TEST_P(FoldedKeyTest, TheConnectionKnowsWhichLettersItsDatabaseFolds) {
  EXPECT_EQ(db().key_folding(), folds_ascii_letters_only() ? KeyFolding::ascii : KeyFolding::every_letter);
}

TEST_P(FoldedKeyTest, KeysAreOneExactlyWhereTheDatabaseTakesTheTextsForOne) {
  const std::vector<std::pair<std::wstring, std::wstring>> pairs = {
      {L"CASE", L"case"},
      {L"case\u03a9", L"case\u03c9"},                      // Greek omega
      {L"Gr\u00dc\u00dfE", L"gr\u00fc\u00dfe"},            // u umlaut, sharp s kept
      {L"STRASSE", L"stra\u00dfe"},                        // sharp s is no SS
      {L"LOG\u0130N", L"login"},                           // capital I with dot
      {L"\u212aEY", L"key"},                               // Kelvin sign
      {L"\u017f", L"s"},                                   // long s
      {L"\u0416\u0423\u041a", L"\u0436\u0443\u043a"},      // Cyrillic
      {L"00A0C9ABCDEF", L"00a0c9abcdef"},
      {L"same", L"same"},
      {L"other", L"another"},
  };
  for (const auto& [a, b] : pairs) {
    const bool equal = database_compares_equal(a, b);
    EXPECT_EQ(folded_key(db(), a) == folded_key(db(), b), equal) << text::narrow(a) << " / " << text::narrow(b);
    if (a == L"case\u03a9") EXPECT_EQ(equal, !folds_ascii_letters_only());
  }
}

TOLMIRA_DB_TEST_SUITE_WITH_C_CTYPE(FoldedKeyTest);

}  // namespace
}  // namespace tolmira::odbc
