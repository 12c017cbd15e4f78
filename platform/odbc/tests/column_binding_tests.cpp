// Reading a row's cells into a caller's buffers: every buffer type, NULL,
// texts cut to a fixed width, wide text, and cells of the wrong kind.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "platform/odbc/error.h"
#include "platform/odbc/result/column_binding.h"

namespace tolmira::odbc {
namespace {

// Every field starts with a value that is neither a read value nor an empty one, so each test can
// see whether read_row or clear_buffers wrote it. bindings() lists the columns in a fixed order,
// TEXT, FIXED, NUMBER, FLAG, DATE, SECONDS, which CellOfTheWrongKindNamesItsColumn addresses by
// index.
struct Buffers {
  std::wstring text = L"old";
  wchar_t fixed[6] = L"old";
  std::int32_t number = 99;
  BOOL flag = TRUE;
  time::DateTime date = time::DateTime(2001, 2, 3);
  time::Time32 seconds = 12345;

  // The tests see read values in this object's members, so the returned bindings act on these
  // fields and must not be used after this Buffers is gone.
  std::vector<ColumnBinding> bindings() {
    // std::size(fixed) is 6 wide characters: five characters and the terminator, which "five!"
    // fills exactly.
    return {ColumnBinding::text(L"TEXT", text),          ColumnBinding::fixed_text(L"FIXED", fixed, std::size(fixed)),
            ColumnBinding::int32(L"NUMBER", number),      ColumnBinding::flag(L"FLAG", flag),
            ColumnBinding::date_time(L"DATE", date),      ColumnBinding::time32(L"SECONDS", seconds)};
  }
};

TEST(ColumnBindingTest, CellsGoIntoTheirBuffers) {
  Buffers buffers;
  // The NUMBER cell carries spaces around "-42" and still reads as a value. The DATE cell has half
  // a second that the test's whole-second format leaves out.
  const std::vector<CellState> states = read_row(
      buffers.bindings(), {L"words", L"five!", L" -42 ", L"7", L"2024-02-29 13:14:15.5", L"2024-02-29 13:14:15"});
  EXPECT_EQ(states, std::vector<CellState>(6, CellState::value));
  EXPECT_EQ(buffers.text, L"words");
  EXPECT_EQ(std::wstring(buffers.fixed), L"five!");
  EXPECT_EQ(buffers.number, -42);
  EXPECT_EQ(buffers.flag, TRUE);
  EXPECT_EQ(buffers.date.format(L"%Y-%m-%d %H:%M:%S"), L"2024-02-29 13:14:15");
  // The time32 cell must give the same seconds as DateTime's own to_time_t for the same moment.
  EXPECT_EQ(buffers.seconds, time::DateTime(2024, 2, 29, 13, 14, 15).to_time_t());
}

TEST(ColumnBindingTest, NullLeavesEachBufferEmpty) {
  Buffers buffers;
  // Six default cells, which read_row reports as six nulls.
  const Row nulls(6);
  EXPECT_EQ(read_row(buffers.bindings(), nulls), std::vector<CellState>(6, CellState::null));
  EXPECT_EQ(buffers.text, L"");
  EXPECT_EQ(std::wstring(buffers.fixed), L"");
  EXPECT_EQ(buffers.number, 0);
  EXPECT_EQ(buffers.flag, FALSE);
  EXPECT_EQ(buffers.date.status(), time::DateTime::Status::null);
  EXPECT_EQ(buffers.seconds, time::kNoTime);

  // clear_buffers must leave every buffer exactly as six null cells left it, checked against those
  // buffers.
  Buffers cleared;
  clear_buffers(cleared.bindings());
  EXPECT_EQ(cleared.text, buffers.text);
  EXPECT_EQ(std::wstring(cleared.fixed), std::wstring(buffers.fixed));
  EXPECT_EQ(cleared.number, 0);
  EXPECT_EQ(cleared.flag, FALSE);
  EXPECT_EQ(cleared.date.status(), time::DateTime::Status::null);
  EXPECT_EQ(cleared.seconds, time::kNoTime);
}

TEST(ColumnBindingTest, FixedTextIsCutToItsWidthAndSaysSo) {
  wchar_t field[4];  // three characters and the terminator
  const std::vector<ColumnBinding> binding{ColumnBinding::fixed_text(L"NAME", field, std::size(field))};
  struct Case {
    const wchar_t* cell;
    const wchar_t* kept;
    CellState state;
  };
  // The same three-character field is reused, so each case also checks where the terminator lands
  // after the case before. A cell of exactly three characters fits as a value. Any longer one
  // keeps its first three and reports truncated.
  for (const Case& c : {Case{L"", L"", CellState::value}, Case{L"ab", L"ab", CellState::value},
                        Case{L"abc", L"abc", CellState::value}, Case{L"abcd", L"abc", CellState::truncated},
                        Case{L"東京タワー", L"東京タ", CellState::truncated},
                        Case{L"a😀ü", L"a😀ü", CellState::value}}) {
    EXPECT_EQ(read_row(binding, {c.cell}), std::vector<CellState>{c.state}) << c.cell;
    EXPECT_EQ(std::wstring(field), c.kept) << c.cell;
  }
}

TEST(ColumnBindingTest, WholeTextKeepsWideCharacters) {
  std::wstring text;
  // 5000 extra characters show that a whole-text binding has no width limit.
  const std::wstring wide = L"Grüße, 東京 😀 " + std::wstring(5000, L'ß');
  EXPECT_EQ(read_row(std::vector{ColumnBinding::text(L"NOTE", text)}, {wide}), std::vector{CellState::value});
  EXPECT_EQ(text, wide);
}

TEST(ColumnBindingTest, FlagIsTrueForAnyNumberButZero) {
  BOOL flag = FALSE;
  const std::vector<ColumnBinding> binding{ColumnBinding::flag(L"ACTIVE", flag)};
  // Only "0" gives FALSE. Negative numbers and numbers above one both give TRUE.
  for (const auto& [cell, expected] : {std::pair{L"0", FALSE}, {L"1", TRUE}, {L"-1", TRUE}, {L"5", TRUE}}) {
    read_row(binding, {cell});
    EXPECT_EQ(flag, expected) << cell;
  }
}

TEST(ColumnBindingTest, CellOfTheWrongKindNamesItsColumn) {
  struct Case {
    std::size_t column;  // in Buffers::bindings
    const wchar_t* cell;
    const char* sqlstate;
    const wchar_t* message;
  };
  // 4294967296 is 2^32, a well-formed number past 32 bits, so it fails as out of range rather than
  // as not a number. FLAG gives the same 32-bit message as NUMBER. Month 13 fails the SECONDS
  // column as a bad date and time.
  for (const Case& c : {
           Case{2, L"abc", sqlstate::kNotANumber, L"The column NUMBER holds 'abc', which is not a 32-bit number"},
           Case{2, L"4294967296", sqlstate::kOutOfRange,
                L"The column NUMBER holds '4294967296', which is not a 32-bit number"},
           Case{3, L"yes", sqlstate::kNotANumber, L"The column FLAG holds 'yes', which is not a 32-bit number"},
           Case{4, L"yesterday", sqlstate::kBadDateTime,
                L"The column DATE holds 'yesterday', which is not a date and time"},
           Case{5, L"2024-13-01", sqlstate::kBadDateTime,
                L"The column SECONDS holds '2024-13-01', which is not a date and time"},
       }) {
    Buffers buffers;
    // Every cell but row[0] and the bad one is null, so only the bad cell can raise.
    Row row(6);
    // Column 0 comes before every bad column, so after the throw its buffer shows whether earlier
    // cells were already written.
    row[0] = L"new";
    row[c.column] = c.cell;
    try {
      read_row(buffers.bindings(), row);
      ADD_FAILURE() << "read " << c.sqlstate;
    } catch (const Error& error) {
      EXPECT_EQ(error.sqlstate(), c.sqlstate);
      EXPECT_EQ(error.message(), c.message);
    }
    EXPECT_EQ(buffers.text, L"new");  // the buffers before it took their values
  }
}

// A cell beyond the last binding is skipped.
TEST(ColumnBindingTest, RowMayHoldMoreCellsThanBindings) {
  std::int32_t number = 0;
  EXPECT_EQ(read_row(std::vector{ColumnBinding::int32(L"N", number)}, {L"8", L"ignored"}),
            std::vector{CellState::value});
  EXPECT_EQ(number, 8);
}

TEST(ColumnBindingTest, RowOfFewerCellsThanBindingsFails) {
  Buffers buffers;
  try {
    // Six bindings but two cells: a missing cell raises kNoSuchColumn.
    read_row(buffers.bindings(), {L"one", L"two"});
    ADD_FAILURE() << "six columns read from two cells";
  } catch (const Error& error) {
    EXPECT_EQ(error.sqlstate(), sqlstate::kNoSuchColumn);
  }
}

// The year 2200 lies past 2038, where signed 32-bit seconds since 1970 end. time32 stores kNoTime
// instead of throwing.
TEST(ColumnBindingTest, DateOutsideThirtyTwoBitsIsNoTime) {
  time::Time32 seconds = 0;
  read_row(std::vector{ColumnBinding::time32(L"WHEN", seconds)}, {L"2200-01-01 00:00:00"});
  EXPECT_EQ(seconds, time::kNoTime);
}

}  // namespace
}  // namespace tolmira::odbc
