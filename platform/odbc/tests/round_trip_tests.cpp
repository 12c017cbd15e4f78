/*
 * Writes every column kind of the sample table through parameters and reads it back, extremes,
 * NULLs and empty texts included. It also checks that names and literals in statement text keep
 * non-ASCII characters and are found ignoring case, and that reads that cannot be answered throw
 * with a matching SQLSTATE.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/odbc/error.h"
#include "platform/odbc/statement/statement.h"
#include "platform/odbc/tests/sample_table.h"
#include "testing/db/db_fixture.h"

namespace tolmira::odbc {
namespace {

class RoundTripTest : public testing::DbTest {};

// One row to write and expect back; an empty optional stands for NULL.
struct SampleRow {
  std::optional<std::wstring> name, note;
  std::optional<std::int32_t> num32;
  std::optional<std::int64_t> num64;
  std::optional<double> ratio;
  std::optional<Timestamp> stamp;
};

// Repeats a mixed-script line with a character outside the Basic Multilingual Plane until it
// passes 100000 characters.
std::wstring long_text() {
  std::wstring text;
  while (text.size() < 100000) text += L"Grüße aus 東京 😀 – line ";
  return text;
}

TEST_P(RoundTripTest, EveryColumnKindComesBackAsWritten) {
  create_sample_table(db());
  // 2^53 + 1 has no exact double, so it shows the value never passes through a double. The third
  // row's empty texts must come back empty, not NULL.
  const SampleRow rows[] = {
      {L"Grüße 東京 😀", long_text(), std::numeric_limits<std::int32_t>::min(), 9007199254740993,  // 2^53 + 1
       -2.5e10, Timestamp{2024, 2, 29, 23, 59, 58, 123000000}},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {L"", L"", std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int64_t>::min(), 0.5,
       Timestamp{1900, 1, 1, 0, 0, 0, 0}},
  };
  Statement insert(db(), L"INSERT INTO SAMPLE (ID, NAME, NOTE, NUM32, NUM64, RATIO, STAMP) VALUES (?, ?, ?, ?, ?, ?, ?)");
  for (std::int32_t id = 0; id < 3; ++id) {
    const SampleRow& r = rows[id];
    insert.execute({id, r.name, r.note, r.num32, r.num64, r.ratio, r.stamp});
    EXPECT_EQ(insert.rows_affected(), 1);
  }

  Statement select(db(), L"SELECT ID, NAME, NOTE, NUM32, NUM64, RATIO, STAMP FROM SAMPLE ORDER BY ID");
  select.execute();
  // Columns are read by number, counted from 1, and by names in any letter case.
  for (const SampleRow& expected : rows) {
    ASSERT_TRUE(select.fetch());
    EXPECT_EQ(select.get_text(2), expected.name);
    EXPECT_EQ(select.get_text(L"note"), expected.note);
    EXPECT_EQ(select.get_int32(L"Num32"), expected.num32);
    EXPECT_EQ(select.get_int64(L"NUM64"), expected.num64);
    EXPECT_EQ(select.get_double(L"ratio"), expected.ratio);
    EXPECT_EQ(select.get_timestamp(L"sTaMp"), expected.stamp);
  }
  EXPECT_FALSE(select.fetch());
}

TEST_P(RoundTripTest, NamesAndLiteralsInStatementTextKeepTheirCharacters) {
  Statement select(db(), L"SELECT 7 AS TotalNumbers, 'Grüße 東京' AS \"Größe\"");
  select.execute();
  ASSERT_EQ(select.column_count(), 2u);
  ASSERT_TRUE(select.fetch());
  EXPECT_EQ(select.find_column(L"TOTALNUMBERS"), 1u);
  EXPECT_EQ(select.find_column(L"totalnumbers"), 1u);
  EXPECT_EQ(select.get_int32(L"TotalNumbers"), 7);
  EXPECT_EQ(select.column_name(2), L"Größe");
  // The quoted name keeps its sharp s and is still found with its other letters upper case.
  EXPECT_EQ(select.get_text(L"GRÖßE"), L"Grüße 東京");
  EXPECT_EQ(select.find_column(L"Total"), std::nullopt);
}

TEST_P(RoundTripTest, ReadsThatCannotBeAnsweredThrow) {
  Statement select(db(), L"SELECT 'abc' AS word, 5000000000 AS big");
  select.execute();
  // Returns the read's SQLSTATE, or "no error" so that a read that does not throw fails the
  // comparison.
  const auto sqlstate_of = [](auto read) -> std::string {
    try {
      read();
    } catch (const Error& error) {
      return error.sqlstate();
    }
    return "no error";
  };
  EXPECT_EQ(sqlstate_of([&] { select.get_text(1); }), sqlstate::kNoCurrentRow);
  ASSERT_TRUE(select.fetch());
  EXPECT_EQ(sqlstate_of([&] { select.get_text(L"missing"); }), sqlstate::kNoSuchColumn);
  // The two columns are numbered 1 and 2, so 3 and 0 are both missing.
  EXPECT_EQ(sqlstate_of([&] { select.get_text(3); }), sqlstate::kNoSuchColumn);
  EXPECT_EQ(sqlstate_of([&] { select.get_text(0); }), sqlstate::kNoSuchColumn);
  EXPECT_EQ(sqlstate_of([&] { select.get_int32(L"word"); }), sqlstate::kNotANumber);
  EXPECT_EQ(sqlstate_of([&] { select.get_timestamp(L"word"); }), sqlstate::kBadDateTime);
  // 5000000000 does not fit in 32 bits, yet it reads as a 64-bit integer.
  EXPECT_EQ(sqlstate_of([&] { select.get_int32(L"big"); }), sqlstate::kOutOfRange);
  EXPECT_EQ(select.get_int64(L"big"), 5000000000);
}

TOLMIRA_DB_TEST_SUITE(RoundTripTest);

}  // namespace
}  // namespace tolmira::odbc
