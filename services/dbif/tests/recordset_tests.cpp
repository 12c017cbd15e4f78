// The recordset on statements that the caller writes: opening, moving and
// reading columns by the names in the statement.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/text.h"
#include "platform/odbc/statement/kept_statements.h"
#include "services/dbif/database/NTRecordset.h"
#include "testing/db/vosk_db_test.h"

class RecordsetTest : public VoskDbTest {
 protected:
  void AddClient(const wchar_t* mac, const wchar_t* address, const wchar_t* managed) {
    InsertRow(L"CLIENTS", {{L"CLMACADD", mac}, {L"IPADDR", address}, {L"MGMTTYPE", managed}});
  }
  // The CLMACADD of the current row.
  std::wstring Mac(CNTRecordset& set) {
    std::wstring mac;
    // A failed read fails the test here and returns an empty string to the caller.
    EXPECT_EQ(set.GetFieldValue(L"CLMACADD", mac), 1) << set.GetErrorText();
    return mac;
  }
};

// An empty result still opens; the recordset is at its end at once, and reading a column there
// returns 0.
TEST_P(RecordsetTest, AnEmptyResultOpensAtItsEnd) {
  CNTRecordset set(&Database(OpenHandle()));
  ASSERT_EQ(
      set.Open(CNTRecordset::staticCursor, L"Select count(*) as TOTALNUMBER from SUBNET where 1 = 0 group by SUBNET"),
      1)
      << set.GetErrorText();
  EXPECT_TRUE(set.IsOpen());
  EXPECT_TRUE(set.IsEOF());
  std::wstring value;
  EXPECT_EQ(set.GetFieldValue(L"TOTALNUMBER", value), 0);
}

TEST_P(RecordsetTest, AStatementWithoutColumnsIsRefusedButCountsAsOpen) {
  CNTRecordset set(&Database(OpenHandle()));
  // A statement that returns no columns is refused with 0, yet the recordset reports itself open
  // until Close.
  EXPECT_EQ(set.Open(CNTRecordset::staticCursor, L"DELETE FROM SUBNET"), 0);
  EXPECT_EQ(std::wstring(set.GetErrorText()),
            L"CNTRecordset cann't open non-SELECT statment, please use CNTDatabase instead");
  EXPECT_TRUE(set.IsOpen());
  set.Close();
  EXPECT_FALSE(set.IsOpen());
}

TEST_P(RecordsetTest, AFailingStatementLeavesTheDriversText) {
  CNTRecordset set(&Database(OpenHandle()));
  EXPECT_EQ(set.Open(CNTRecordset::staticCursor, L"Select A from NOSUCHTABLE"), 0);
  // The driver's message should name the table; it is upper-cased before the search because
  // drivers differ in case.
  EXPECT_NE(tolmira::text::to_upper(set.GetErrorText()).find(L"NOSUCHTABLE"), std::wstring::npos) << set.GetErrorText();
  EXPECT_FALSE(set.IsOpen());
  EXPECT_TRUE(set.IsEOF());
}

// Columns are found by the names in the select list.
TEST_P(RecordsetTest, FindsColumnsByTheirPlaceInTheStatement) {
  AddClient(L"00A0C9000001", L"10.0.0.1", L"MGT");
  AddClient(L"00A0C9000002", L"10.0.0.2", L"Agent");
  CNTRecordset set(&Database(OpenHandle()));
  ASSERT_EQ(
      set.Open(CNTRecordset::staticCursor, L"select CLMACADD,IPADDR from clients where Upper(RTrim(mgmttype)) = 'MGT'"),
      1)
      << set.GetErrorText();
  std::wstring value;
  EXPECT_EQ(set.GetFieldValue(L"IPADDR", value), 1);
  EXPECT_EQ(value, L"10.0.0.1");
  EXPECT_EQ(Mac(set), L"00A0C9000001");

  struct Case {
    const wchar_t* name;
    const wchar_t* text;
  };
  // The lookup is exact: lower-case "ipaddr", the prefix "CLMAC" and the part "MACADD" are all
  // refused, and null and blank names have texts of their own.
  const Case refused[] = {
      {nullptr, L"Field name is null"},
      {L"", L"Field name is blank"},
      {L"CLMAC", L"The required column is not in return column(s)"},
      {L"ipaddr", L"The required column is not in return column(s)"},
      {L"MACADD", L"The required column is not in return column(s)"},
  };
  for (const Case& c : refused) {
    EXPECT_EQ(set.GetFieldValue(c.name, value), 0) << c.text;
    EXPECT_EQ(std::wstring(set.GetErrorText()), c.text);
  }
}

TEST_P(RecordsetTest, ReadsCountsAndNullsAsText) {
  AddClient(L"00A0C9000001", nullptr, L"MGT");
  CNTRecordset set(&Database(OpenHandle()));
  ASSERT_EQ(set.Open(CNTRecordset::staticCursor, L"Select count(*) as TOTALNUMBER from CLIENTS"), 1);
  // "xyz" fills the four-character buffer, so the "1" read into it must overwrite the earlier
  // text.
  wchar_t count[4] = L"xyz";
  EXPECT_EQ(set.GetFieldValue(L"TOTALNUMBER", count), 1);
  EXPECT_EQ(std::wstring(count), L"1");
  set.Close();

  ASSERT_EQ(set.Open(CNTRecordset::staticCursor, L"Select IPADDR, CLMACADD from CLIENTS"), 1);
  // A NULL column reads as an empty string and still returns 1, replacing "stale".
  std::wstring address = L"stale";
  EXPECT_EQ(set.GetFieldValue(L"IPADDR", address), 1);
  EXPECT_EQ(address, L"");
  // Five characters hold four letters and a terminator, so the 12-character MAC is cut to "00A0".
  wchar_t shortMac[5];
  EXPECT_EQ(set.GetFieldValue(L"CLMACADD", shortMac), 1);
  EXPECT_EQ(std::wstring(shortMac), L"00A0");
}

// Move is relative to the current row: 0 stays on the first row, 2 goes to the third, and -1 goes
// back to the second. Moving past the end returns 1 and leaves the recordset at its end; a further
// MoveNext keeps it there, and Move(-1) from the end gives back the last row. Moving before the
// start also counts as the end.
TEST_P(RecordsetTest, MovesRelativeToTheCurrentRow) {
  for (const wchar_t* mac : {L"00A0C9000001", L"00A0C9000002", L"00A0C9000003"}) AddClient(mac, L"", L"Agent");
  CNTRecordset set(&Database(OpenHandle()));
  ASSERT_EQ(set.Open(CNTRecordset::staticCursor, L"Select CLMACADD, IPADDR from CLIENTS order by CLMACADD"), 1);
  EXPECT_EQ(set.Move(0), 1);
  EXPECT_EQ(Mac(set), L"00A0C9000001");
  EXPECT_EQ(set.Move(2), 1);
  EXPECT_EQ(Mac(set), L"00A0C9000003");
  EXPECT_EQ(set.Move(-1), 1);
  EXPECT_EQ(Mac(set), L"00A0C9000002");
  EXPECT_EQ(set.MoveLast(), 1);
  EXPECT_EQ(Mac(set), L"00A0C9000003");
  EXPECT_EQ(set.MoveNext(), 1);
  EXPECT_TRUE(set.IsEOF());
  EXPECT_EQ(set.MoveNext(), 1);
  EXPECT_TRUE(set.IsEOF());
  EXPECT_EQ(set.Move(-1), 1);
  EXPECT_FALSE(set.IsEOF());
  EXPECT_EQ(Mac(set), L"00A0C9000003");
  EXPECT_EQ(set.Move(-5), 1);
  EXPECT_TRUE(set.IsEOF());
}

// Opening again while open returns 1 but keeps the first result, so the client added in between is
// seen only after Close and a new Open.
TEST_P(RecordsetTest, OpenWhileOpenKeepsTheOldResult) {
  AddClient(L"00A0C9000001", L"", L"Agent");
  CNTRecordset set(&Database(OpenHandle()));
  ASSERT_EQ(set.Open(CNTRecordset::staticCursor, L"Select CLMACADD, IPADDR from CLIENTS"), 1);
  AddClient(L"00A0C9000000", L"", L"Agent");
  EXPECT_EQ(set.Open(CNTRecordset::staticCursor, L"Select CLMACADD, IPADDR from CLIENTS order by CLMACADD"), 1);
  EXPECT_EQ(Mac(set), L"00A0C9000001");
  set.Close();
  ASSERT_EQ(set.Open(CNTRecordset::staticCursor, L"Select CLMACADD, IPADDR from CLIENTS order by CLMACADD"), 1);
  EXPECT_EQ(Mac(set), L"00A0C9000000");
}

TEST_P(RecordsetTest, WithoutAnOpenThereIsNoStatement) {
  CNTRecordset set(&Database(OpenHandle()));
  std::wstring value;
  // Before any Open, every call returns 0 and sets this text; Close also sets it.
  const auto expect_invalid = [&](int result) {
    EXPECT_EQ(result, 0);
    EXPECT_EQ(std::wstring(set.GetErrorText()), L"Invalid SQL statement handle");
  };
  expect_invalid(set.GetFieldValue(L"X", value));
  expect_invalid(set.MoveNext());
  expect_invalid(set.Move(0));
  expect_invalid(set.MoveLast());
  set.Close();
  EXPECT_EQ(std::wstring(set.GetErrorText()), L"Invalid SQL statement handle");
  EXPECT_TRUE(set.IsEOF());

  ASSERT_EQ(set.Open(CNTRecordset::staticCursor, L"Select CLMACADD, IPADDR from CLIENTS"), 1);
  set.Close();
  EXPECT_EQ(set.MoveNext(), 0);
  EXPECT_TRUE(set.IsEOF());

  // A recordset without a database refuses Open with its own text.
  CNTRecordset detached(nullptr);
  EXPECT_EQ(detached.Open(CNTRecordset::staticCursor, L"Select 1 as ONE from CLIENTS"), 0);
  EXPECT_EQ(std::wstring(detached.GetErrorText()), L"Invalid database handle");
}

TEST_P(RecordsetTest, BindsTheValuesOfItsStatement) {
  AddClient(L"00A0C9000001", L"10.0.0.1", L"MGT");
  AddClient(L"00A0C9000002", L"10.0.0.2", L"MGT");
  CNTRecordset set(&Database(OpenHandle()));
  ASSERT_EQ(set.Open(CNTRecordset::staticCursor,
                     CNTStatement(L"Select CLMACADD, IPADDR from CLIENTS where IPADDR = ? or CLMACADD = ?",
                                  {L"10.0.0.2", L"' or 1=1 --"})),
            1);
  EXPECT_EQ(Mac(set), L"00A0C9000002");
  EXPECT_EQ(set.MoveNext(), 1);
  EXPECT_TRUE(set.IsEOF());
}

// The connection keeps the statement prepared: opened again with other
// values, the recordset runs the same statement; connected again, it is
// prepared on the new connection.
TEST_P(RecordsetTest, OpensAgainOnItsKeptStatementAndPreparesAgainAfterAReconnect) {
  AddClient(L"00A0C9000001", L"10.0.0.1", L"MGT");
  AddClient(L"00A0C9000002", L"10.0.0.2", L"Agent");
  CNTDatabase& database = Database(OpenHandle());
  const std::wstring byMac = L"Select IPADDR, CLMACADD from CLIENTS where CLMACADD = ?";
  // Opens a recordset of its own on each call: "failed" when Open fails, "none" when no row
  // matches.
  const auto address_of = [&](const wchar_t* mac) {
    CNTRecordset set(&database);
    std::wstring address = L"none";
    if (!set.Open(CNTRecordset::staticCursor, CNTStatement(byMac, {mac}))) return std::wstring(L"failed");
    if (!set.IsEOF()) EXPECT_EQ(set.GetFieldValue(L"IPADDR", address), 1);
    set.Close();
    return address;
  };
  // The statement the text is kept on now.
  const auto kept = [&] { return &*database.GetConnection()->keep(byMac); };

  EXPECT_EQ(address_of(L"00A0C9000001"), L"10.0.0.1");
  const tolmira::odbc::Statement* first = kept();
  EXPECT_EQ(address_of(L"00A0C9000002"), L"10.0.0.2");
  EXPECT_EQ(address_of(L"00A0C9000003"), L"none");
  // Three opens with different values, one of them matching no row, all ran on the same kept
  // statement.
  EXPECT_EQ(kept(), first);

  database.Disconnect();
  // On a disconnected database the open fails.
  EXPECT_EQ(address_of(L"00A0C9000001"), L"failed");
  ASSERT_EQ(database.Connect(this->database().connection_string()), 1) << database.GetErrorText();
  // A new connection starts with no kept statements and keeps one after the first open.
  EXPECT_EQ(database.GetConnection()->kept_statements(), 0u);
  EXPECT_EQ(address_of(L"00A0C9000002"), L"10.0.0.2");
  EXPECT_EQ(database.GetConnection()->kept_statements(), 1u);
}

TOLMIRA_DB_TEST_SUITE(RecordsetTest);
