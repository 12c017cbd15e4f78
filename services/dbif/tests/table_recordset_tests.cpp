// The table recordsets: every column reaches its field of the row record,
// texts are cut to their fields, NULLs read as empty, 0 or no date, and
// filters and sorts are joined to the default SELECT.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/text/bounded_copy.h"
#include "services/dbif/database/NTTableRecordsets.h"
#include "testing/db/vosk_db_test.h"

using tolmira::text::field_view;
using tolmira::time::DateTime;

namespace {

// Each Open in these tests passes this cursor kind. The NULL test moves backwards with Move(-1)
// and MoveLast on a recordset opened with it.
constexpr int kStatic = CNTRecordset::staticCursor;
using Columns = std::vector<std::pair<std::wstring, SqlValue>>;

// Copies the field's text as field_view yields it, so comparisons are made against the stored text
// and not against all N elements of the array.
template <std::size_t N>
std::wstring Text(const wchar_t (&field)[N]) {
  return std::wstring(field_view(field));
}

// A text that fills a field of the width: the column's name, a letter
// outside ASCII, then 'x' up to width - 1 characters.
std::wstring FullWidth(std::wstring_view name, std::size_t width) {
  // The non-ASCII letter checks that wide characters survive the round trip. Example: name OS and
  // width 8 give OSé, and resize then pads to 7 characters, OSéxxxx.
  std::wstring text = std::wstring(name) + L"\u00e9";
  // Width - 1 leaves the field's last element for its terminator. A name longer than width - 2 is
  // cut here, so the text still fits.
  text.resize(width - 1, L'x');
  return text;
}

// Binds the date in its to_sql form. The round-trip checks compare the field read back against
// to_time_t of the same DateTime.
SqlValue At(const DateTime& when) { return SqlValue(when.to_sql()); }

// The two dates differ in every part, from year to second, so a date read into the wrong field or
// misparsed shows up as a mismatch.
const DateTime kFirstDate(2024, 3, 7, 9, 5, 30);
// The last second of a year tests the edge of every part of the date.
const DateTime kSecondDate(2001, 12, 31, 23, 59, 59);

// A text column of a row record: its name, its field's width and a reader.
template <typename Row>
struct TextColumn {
  // The column name used in the INSERT. TEXT_COLUMN also uses it as the field's name.
  std::wstring name;
  // The number of elements in the record's array, terminator included; FullWidth fills width - 1
  // of them.
  std::size_t width;
  // Reads this column's field from a fetched row record through Text.
  std::function<std::wstring(const Row&)> read;
};
// L## #field turns the field name into the wide column name. std::size(Row{}.field) takes the
// width from the record's own array, so Row must be default-constructible.
#define TEXT_COLUMN(Row, field)                                                        \
  TextColumn<Row> {                                                                    \
    L## #field, std::size(Row{}.field), [](const Row& row) { return Text(row.field); } \
  }

// A PARAMTR text column is bound to its listed width, which its field in the
// parameter record may exceed.
#define PARAMTR_TEXT_COLUMN(field)                                                                     \
  TextColumn<tag_PARAMETERINFO> {                                                                      \
    L## #field, tolmira::tables::paramtr::field.width + 1,                                             \
        [](const tag_PARAMETERINFO& row) { return Text(row.field); }                                   \
  }

}  // namespace

// Each TEST_P runs once per engine that TOLMIRA_DB_TEST_SUITE registers. The fixture only adds a
// database pointer and the round-trip helper.
class TableRecordsetTest : public VoskDbTest {
 protected:
  void SetUp() override {
    VoskDbTest::SetUp();
    // The pointer is taken only when the base SetUp did not fail fatally; in that case gtest skips
    // the test body and m_database stays null.
    if (!HasFatalFailure()) m_database = &Database(OpenHandle());
  }

  // Inserts one row whose text columns fill their fields, together with the
  // other columns given, opens the recordset on it (with the filter given),
  // checks every text field and hands the row to check_others.
  template <typename Recordset>
  void ExpectRoundTrip(const std::wstring& table, const std::vector<TextColumn<typename Recordset::Row>>& texts,
                       Columns others, const std::function<void(const typename Recordset::Row&)>& check_others,
                       const CNTStatement& filter = {}) {
    // others is a copy, so the caller's list is not changed. Each text column gets text that
    // starts with its own name, so a column read into another column's field shows up by its
    // prefix.
    for (const auto& column : texts) others.emplace_back(column.name, FullWidth(column.name, column.width));
    InsertRow(table, others);
    // The recordset is built on the fixture's database, with the filter set before Open, because
    // Open builds its SELECT from m_strFilter.
    Recordset set(m_database);
    set.m_strFilter = filter;
    // Open returns 1 on success here. GetErrorText is streamed so that a failure shows the
    // database's reason.
    ASSERT_EQ(set.Open(kStatic), 1) << set.GetErrorText();
    ASSERT_FALSE(set.IsEOF());
    for (const auto& column : texts) {
      // Streaming the column name reports which of many text columns failed.
      EXPECT_EQ(column.read(set.m_rec), FullWidth(column.name, column.width)) << column.name;
    }
    // The caller's lambda checks the non-text columns of the same fetched row.
    check_others(set.m_rec);
    // The table must hold only the inserted row. PARAMTR is emptied first and SWREPS is filtered
    // past its MASTER row, because a fresh database has one row in each.
    EXPECT_EQ(set.MoveNext(), 1);
    EXPECT_TRUE(set.IsEOF());
  }

  // Refers to the base fixture's database; it is null until SetUp succeeds.
  CNTDatabase* m_database = nullptr;
};

TEST_P(TableRecordsetTest, EveryClientColumnReachesItsField) {
  using Row = tag_CLIENTINFO;
  // Every text column of the client record is listed, so each is filled to full width and checked
  // against its own field.
  const std::vector<TextColumn<Row>> texts = {
      TEXT_COLUMN(Row, CLMACADD),
      TEXT_COLUMN(Row, CLNAME),
      TEXT_COLUMN(Row, IPADDR),
      TEXT_COLUMN(Row, IPTYPE),
      TEXT_COLUMN(Row, OS),
      TEXT_COLUMN(Row, IMAGE),
      TEXT_COLUMN(Row, OSLICKEY),
      TEXT_COLUMN(Row, OSLICNAM),
      TEXT_COLUMN(Row, OSLICORG),
      TEXT_COLUMN(Row, FLASHMFG),
      TEXT_COLUMN(Row, GROUP1),
      TEXT_COLUMN(Row, GROUP2),
      TEXT_COLUMN(Row, GROUP3),
      TEXT_COLUMN(Row, GROUP4),
      TEXT_COLUMN(Row, GROUP5),
      TEXT_COLUMN(Row, GROUP6),
      TEXT_COLUMN(Row, ICAVERSION),
      TEXT_COLUMN(Row, RDPVERSION),
      TEXT_COLUMN(Row, AGENTVERSION),
      TEXT_COLUMN(Row, TASKBARVERSION),
      TEXT_COLUMN(Row, IPSTACKVERSION),
      TEXT_COLUMN(Row, SUBNET),
      TEXT_COLUMN(Row, PLATFORM),
      TEXT_COLUMN(Row, SERIALNUM),
      TEXT_COLUMN(Row, LOCATION),
      TEXT_COLUMN(Row, CONTACT),
      TEXT_COLUMN(Row, CUSTOM1),
      TEXT_COLUMN(Row, CUSTOM2),
      TEXT_COLUMN(Row, CUSTOM3),
      TEXT_COLUMN(Row, MGMTTYPE),
      TEXT_COLUMN(Row, SUBNETMASK),
      TEXT_COLUMN(Row, GATEWAY),
      TEXT_COLUMN(Row, NTWRKSPEED),
      TEXT_COLUMN(Row, DEFDOMAIN),
      TEXT_COLUMN(Row, DNS1),
      TEXT_COLUMN(Row, DNS2),
      TEXT_COLUMN(Row, WINS1),
      TEXT_COLUMN(Row, WINS2),
      TEXT_COLUMN(Row, VERSION),
      TEXT_COLUMN(Row, MODDATE),
      TEXT_COLUMN(Row, DHCP),
  };
  // The numbers differ from each other, and WINS is negative, so a swapped column or a sign lost
  // in binding would fail the check.
  ExpectRoundTrip<CNTClientRecordset>(L"CLIENTS", texts,
                                      {{L"FLASHSZ", 64},
                                       {L"MEM", 128},
                                       {L"CLIENTID", 7},
                                       {L"DNS", 1},
                                       {L"WINS", -2},
                                       {L"LASTDATETIME", At(kFirstDate)}},
                                      [](const Row& row) {
                                        EXPECT_EQ(row.FLASHSZ, 64);
                                        EXPECT_EQ(row.MEM, 128);
                                        EXPECT_EQ(row.CLIENTID, 7);
                                        EXPECT_EQ(row.DNS, 1);
                                        EXPECT_EQ(row.WINS, -2);
                                        // Date columns arrive in the record as time_t values.
                                        EXPECT_EQ(row.LASTDATETIME, kFirstDate.to_time_t());
                                      });
}

TEST_P(TableRecordsetTest, TextsLongerThanTheirFieldsAreCut) {
  // CLNAME gets 200 characters, far more than its field holds. The columns around it are short, to
  // show that the cut does not spill into them.
  InsertRow(L"CLIENTS",
            {{L"CLMACADD", L"00A0C9000001"}, {L"CLNAME", std::wstring(200, L'N')}, {L"IPADDR", L"10.1.2.3"}});
  CNTClientRecordset set(m_database);
  ASSERT_EQ(set.Open(kStatic), 1) << set.GetErrorText();
  // The field keeps only its first 64 characters.
  EXPECT_EQ(Text(set.m_rec.CLNAME), std::wstring(64, L'N'));
  EXPECT_EQ(Text(set.m_rec.IPADDR), L"10.1.2.3");
  EXPECT_EQ(Text(set.m_rec.CLMACADD), L"00A0C9000001");
}

// The first row carries values and the second has only its key. The second row's reads show that
// NULLs do not keep the previous row's values.
TEST_P(TableRecordsetTest, NullsReadAsEmptyZeroAndNoDateOnEveryRow) {
  InsertRow(L"CLIENTS", {{L"CLMACADD", L"00A0C9000001"},
                         {L"IMAGE", L"first image"},
                         {L"FLASHSZ", 64},
                         {L"LASTDATETIME", At(kFirstDate)}});
  InsertRow(L"CLIENTS", {{L"CLMACADD", L"00A0C9000002"}});
  CNTClientRecordset set(m_database);
  // Sorting by CLMACADD makes the row with values come first.
  set.m_strSort = L"CLMACADD";
  ASSERT_EQ(set.Open(kStatic), 1) << set.GetErrorText();
  EXPECT_EQ(Text(set.m_rec.IMAGE), L"first image");
  EXPECT_EQ(set.m_rec.FLASHSZ, 64);
  EXPECT_EQ(set.MoveNext(), 1);
  ASSERT_FALSE(set.IsEOF());
  EXPECT_EQ(Text(set.m_rec.CLMACADD), L"00A0C9000002");
  EXPECT_EQ(Text(set.m_rec.IMAGE), L"");
  EXPECT_EQ(set.m_rec.FLASHSZ, 0);
  // A NULL date reads as kNoDate, not as 0 or as the first row's date.
  EXPECT_EQ(set.m_rec.LASTDATETIME, kNoDate);

  // Stepping back refetches the first row, and the value 64 returns with it.
  EXPECT_EQ(set.Move(-1), 1);
  EXPECT_EQ(set.m_rec.FLASHSZ, 64);
  // Moving past the last row leaves EOF with the record cleared to an empty key and 0.
  EXPECT_EQ(set.MoveLast(), 1);
  EXPECT_EQ(set.MoveNext(), 1);
  EXPECT_TRUE(set.IsEOF());
  EXPECT_EQ(Text(set.m_rec.CLMACADD), L"");
  EXPECT_EQ(set.m_rec.FLASHSZ, 0);
}

TEST_P(TableRecordsetTest, PackageHistoryRoundTrip) {
  using Row = CNTClSwPkgsRecordset::Row;
  ExpectRoundTrip<CNTClSwPkgsRecordset>(L"CLSWPKGS", {TEXT_COLUMN(Row, CLMACADD), TEXT_COLUMN(Row, SWPKGNAM)},
                                        {{L"TRANSID", 5}, {L"SENDTIME", At(kSecondDate)}}, [](const Row& row) {
                                          EXPECT_EQ(row.TRANSID, 5);
                                          EXPECT_EQ(row.SENDTIME, kSecondDate.to_time_t());
                                        });
}

TEST_P(TableRecordsetTest, DefaultImageRoundTrip) {
  using Row = CNTDefImageRecordset::Row;
  ExpectRoundTrip<CNTDefImageRecordset>(L"DEFIMAGE",
                                        {TEXT_COLUMN(Row, IMAGENAME), TEXT_COLUMN(Row, GROUP1),
                                         TEXT_COLUMN(Row, GROUP2), TEXT_COLUMN(Row, GROUP3), TEXT_COLUMN(Row, OS)},
                                        {{L"DEFIMGNUM", 3}, {L"MEDIASIZE", 64}}, [](const Row& row) {
                                          EXPECT_EQ(row.DEFIMGNUM, 3);
                                          EXPECT_EQ(row.MEDIASIZE, 64);
                                        });
}

TEST_P(TableRecordsetTest, DefaultPackageRoundTrip) {
  using Row = CNTDefSwPkgRecordset::Row;
  ExpectRoundTrip<CNTDefSwPkgRecordset>(L"DEFSWPKG", {TEXT_COLUMN(Row, SWPKGNAME)},
                                        {{L"DEFIMGNUM", 3}, {L"SEQUENCE", 2}}, [](const Row& row) {
                                          EXPECT_EQ(row.DEFIMGNUM, 3);
                                          EXPECT_EQ(row.SEQUENCE, 2);
                                        });
}

TEST_P(TableRecordsetTest, ParameterRoundTrip) {
  using Row = CNTParamtrRecordset::Row;
  // A fresh database already holds the parameter row, and ExpectRoundTrip requires exactly one
  // row.
  db().execute(L"DELETE FROM PARAMTR");
  Columns numbers;
  const wchar_t* names[] = {L"POLLINTR",      L"POLLINTP",      L"UPDTHRD",  L"RUNONCE",     L"AUTOREFRESH",
                            L"NEXTBOOT",      L"DEFIMAGE",      L"WOLDELAY", L"WOLMAXRTRY",  L"CLIENTSEC",
                            L"SWCOMPRESS",    L"IMPORTFLAG",    L"IMPTPOLL", L"SNMPQRYRTRY", L"SNMPQRYTIMEOUT",
                            L"IMMDRECONCILE", L"IPWALKTIMEOUT", L"QUBUTTON", L"QUTIMEOUT"};
  // Each column gets its own value, 100 + i. For example, POLLINTR gets 100 and QUTIMEOUT gets
  // 118, so a swapped column fails at its index.
  for (int i = 0; i < static_cast<int>(std::size(names)); ++i) numbers.emplace_back(names[i], 100 + i);
  numbers.emplace_back(L"RECONCILETIME", At(kFirstDate));
  // PARAMTR text columns take their width from the table listing plus one, because the record's
  // field may be wider than the column.
  ExpectRoundTrip<CNTParamtrRecordset>(L"PARAMTR",
                                       {PARAMTR_TEXT_COLUMN(DBNAME), PARAMTR_TEXT_COLUMN(UPDSID),
                                        PARAMTR_TEXT_COLUMN(SNMPSETCMNT), PARAMTR_TEXT_COLUMN(SNMPGETCMNT)},
                                       numbers, [](const Row& row) {
                                         // This array must list the columns in the same order as
                                         // names, because value i is expected at index i.
                                         const std::int32_t read[] = {
                                             row.POLLINTR,      row.POLLINTP,    row.UPDTHRD,        row.RUNONCE,
                                             row.AUTOREFRESH,   row.NEXTBOOT,    row.DEFIMAGE,       row.WOLDELAY,
                                             row.WOLMAXRTRY,    row.CLIENTSEC,   row.SWCOMPRESS,     row.IMPORTFLAG,
                                             row.IMPTPOLL,      row.SNMPQRYRTRY, row.SNMPQRYTIMEOUT, row.IMMDRECONCILE,
                                             row.IPWALKTIMEOUT, row.QUBUTTON,    row.QUTIMEOUT};
                                         for (int i = 0; i < static_cast<int>(std::size(read)); ++i)
                                           EXPECT_EQ(read[i], 100 + i) << i;
                                         EXPECT_EQ(row.RECONCILETIME, kFirstDate.to_time_t());
                                       });
}

// Checks the defaults that a new database writes into PARAMTR and its MASTER repository row.
TEST_P(TableRecordsetTest, AFreshDatabaseHasItsParameterRowAndMasterRepository) {
  CNTParamtrRecordset parameters(m_database);
  ASSERT_EQ(parameters.Open(kStatic), 1) << parameters.GetErrorText();
  EXPECT_EQ(Text(parameters.m_rec.DBNAME), L"Tolmira");
  EXPECT_EQ(parameters.m_rec.RUNONCE, 1);
  EXPECT_EQ(parameters.m_rec.POLLINTP, 5000);
  EXPECT_EQ(Text(parameters.m_rec.UPDSID), L"");
  EXPECT_EQ(Text(parameters.m_rec.SNMPGETCMNT), L"public");
  // Only the hour of the reconcile time is set by default, so only the hour is checked.
  EXPECT_EQ(DateTime::from_time_t(parameters.m_rec.RECONCILETIME).hour(), 2);

  CNTSwRepsRecordset repositories(m_database);
  // The lowercase value still finds the row stored as MASTER on every engine the suite runs.
  repositories.m_strFilter = CNTStatement(L"SWREPNAME = ?", {L"master"});
  ASSERT_EQ(repositories.Open(kStatic), 1) << repositories.GetErrorText();
  EXPECT_EQ(repositories.m_rec.SWREPID, 1);
  EXPECT_EQ(Text(repositories.m_rec.SWREPNAME), L"MASTER");
  EXPECT_EQ(Text(repositories.m_rec.SWREPPATH), L"");
}

TEST_P(TableRecordsetTest, PendingRoundTrip) {
  using Row = CNTPendingRecordset::Row;
  // ORDER is quoted in the INSERT because it is an SQL keyword. The record field is still named
  // ORDER.
  ExpectRoundTrip<CNTPendingRecordset>(
      L"PENDING",
      {TEXT_COLUMN(Row, CLMACADD), TEXT_COLUMN(Row, SWPKGNAM), TEXT_COLUMN(Row, UPDTYPE), TEXT_COLUMN(Row, CRTUSER),
       TEXT_COLUMN(Row, LCUSER), TEXT_COLUMN(Row, STATUS), TEXT_COLUMN(Row, ERRDESC), TEXT_COLUMN(Row, PARAM1),
       TEXT_COLUMN(Row, PARAM2), TEXT_COLUMN(Row, PARAM3), TEXT_COLUMN(Row, PARAM4), TEXT_COLUMN(Row, PARAM5)},
      {{L"\"ORDER\"", 4},
       {L"SCHDATETIME", At(kFirstDate)},
       {L"CRTDATETIME", At(kSecondDate)},
       {L"LCDATETIME", SqlValue()},
       {L"SUSPENDTILL", At(kFirstDate)},
       {L"TIMESTRIED", 2},
       {L"ERRCODE", 9999},
       {L"MAXPOST", 1}},
      [](const Row& row) {
        EXPECT_EQ(row.ORDER, 4);
        EXPECT_EQ(row.SCHDATETIME, kFirstDate.to_time_t());
        EXPECT_EQ(row.CRTDATETIME, kSecondDate.to_time_t());
        EXPECT_EQ(row.LCDATETIME, kNoDate);
        EXPECT_EQ(row.SUSPENDTILL, kFirstDate.to_time_t());
        EXPECT_EQ(row.TIMESTRIED, 2);
        EXPECT_EQ(row.ERRCODE, 9999);
        EXPECT_EQ(row.MAXPOST, 1);
      });
}

TEST_P(TableRecordsetTest, CommandRoundTrip) {
  using Row = CNTRtPendRecordset::Row;
  ExpectRoundTrip<CNTRtPendRecordset>(L"RTPEND",
                                      {TEXT_COLUMN(Row, CLMACADD), TEXT_COLUMN(Row, ACTION), TEXT_COLUMN(Row, ARG1),
                                       TEXT_COLUMN(Row, ARG2), TEXT_COLUMN(Row, ARG3)},
                                      {}, [](const Row& row) { EXPECT_GT(row.RTPENDID, 0); });
}

TEST_P(TableRecordsetTest, SubnetRoundTrip) {
  using Row = CNTSubnetRecordset::Row;
  ExpectRoundTrip<CNTSubnetRecordset>(
      L"SUBNET",
      {TEXT_COLUMN(Row, SUBNET), TEXT_COLUMN(Row, SUBNETDS), TEXT_COLUMN(Row, SUBNETMASK), TEXT_COLUMN(Row, IP)},
      {{L"SWREPID", 2}}, [](const Row& row) { EXPECT_EQ(row.SWREPID, 2); });
}

TEST_P(TableRecordsetTest, RepositoryRoundTripKeepsLongPathsWhole) {
  using Row = CNTSwRepsRecordset::Row;
  ExpectRoundTrip<CNTSwRepsRecordset>(
      L"SWREPS",
      {TEXT_COLUMN(Row, SWREPNAME), TEXT_COLUMN(Row, SWREPPATH), TEXT_COLUMN(Row, SWREPUSR), TEXT_COLUMN(Row, SWREPPWD),
       TEXT_COLUMN(Row, FTPPATH), TEXT_COLUMN(Row, FTPUSR), TEXT_COLUMN(Row, FTPPWD)},
      {}, [](const Row& row) { EXPECT_GT(row.SWREPID, 1); }, CNTStatement(L"SWREPNAME <> ?", {L"MASTER"}));
}

TEST_P(TableRecordsetTest, PendingScriptsJoinClientPackageAndMaster) {
  const std::wstring master = L"\\\\server\\" + std::wstring(374, L'p');  // 383 characters
  db().execute(L"UPDATE SWREPS SET SWREPPATH = ? WHERE SWREPNAME = 'MASTER'", {master});
  InsertRow(L"CLIENTS", {{L"CLMACADD", L"00A0C9000001"}});
  InsertRow(L"SWPKGS", {{L"SWPKGNAM", L"Office"}, {L"SWPKGCAT", L"Images"}, {L"SCRIPTFILE", L"office.tsp"}});
  // Only the first row has both the client and a registered package. The second names a package
  // with no SWPKGS row, and the third belongs to another client, so the join and the filter leave
  // one row.
  const Columns pending[] = {
      {{L"CLMACADD", L"00A0C9000001"}, {L"SWPKGNAM", L"Office"}, {L"UPDTYPE", L"DEMAND"}, {L"\"ORDER\"", 2}},
      {{L"CLMACADD", L"00A0C9000001"}, {L"SWPKGNAM", L"Unregistered"}, {L"UPDTYPE", L"DEMAND"}},
      {{L"CLMACADD", L"00A0C9000009"}, {L"SWPKGNAM", L"Office"}, {L"UPDTYPE", L"DEMAND"}},
  };
  for (const Columns& row : pending) InsertRow(L"PENDING", row);

  CNTPendingScriptRecordset set(m_database);
  // The lowercase MAC still matches the uppercase key that was stored.
  set.m_strFilter = CNTStatement(L"PENDING.CLMACADD = ?", {L"00a0c9000001"});
  set.m_strSort = L"UPDTYPE,SCHDATETIME,CRTDATETIME,\"ORDER\"";
  ASSERT_EQ(set.Open(kStatic), 1) << set.GetErrorText();
  ASSERT_FALSE(set.IsEOF());
  EXPECT_EQ(Text(set.m_rec.SWPKGNAM), L"Office");
  EXPECT_EQ(Text(set.m_rec.SWPKGCAT), L"Images");
  EXPECT_EQ(Text(set.m_rec.SCRIPTFILE), L"office.tsp");
  // SWREPPATH comes from the MASTER row through the join, at its full length.
  EXPECT_EQ(Text(set.m_rec.SWREPPATH), master);
  EXPECT_EQ(set.m_rec.ORDER, 2);
  // SCHDATETIME was never set, so it reads as kNoDate.
  EXPECT_EQ(set.m_rec.SCHDATETIME, kNoDate);
  EXPECT_EQ(set.MoveNext(), 1);
  EXPECT_TRUE(set.IsEOF());

  const std::wstring sql = set.GetSQL().Text();
  // The default SELECT ends with the MASTER condition. The filter is joined with " and " (two
  // blanks before it) and the sort with "Order by".
  EXPECT_EQ(sql.substr(sql.find(L"'MASTER'")),
            L"'MASTER'  and PENDING.CLMACADD = ? Order by UPDTYPE,SCHDATETIME,CRTDATETIME,\"ORDER\"");
  // Only the filter's value is bound; the MASTER name is literal text in the SQL.
  EXPECT_EQ(set.GetSQL().Values().size(), 1u);
}

TEST_P(TableRecordsetTest, FiltersAndSortsFollowTheDefaultSelect) {
  for (const wchar_t* subnet : {L"10.0.2.255", L"10.0.1.255", L"10.0.3.255"}) {
    InsertRow(L"SUBNET", {{L"SUBNET", subnet}, {L"SWREPID", subnet[5] == L'3' ? 2 : 1}});
  }
  CNTSubnetRecordset set(m_database);
  set.m_strFilter = CNTStatement(L"SWREPID = ?", {1});
  set.m_strSort = L"SUBNET";
  ASSERT_EQ(set.Open(kStatic), 1) << set.GetErrorText();
  // With no filter of its own, the default SELECT gets " Where " before the filter and " Order by
  // " before the sort.
  EXPECT_EQ(set.GetSQL().Text(),
            L"Select SUBNET,SUBNETDS,SUBNETMASK,IP,SWREPID from SUBNET Where SWREPID = ? "
            L"Order by SUBNET");
  // The rows were inserted as 2, 1, 3, so this order comes from the sort.
  EXPECT_EQ(Text(set.m_rec.SUBNET), L"10.0.1.255");
  EXPECT_EQ(set.MoveNext(), 1);
  EXPECT_EQ(Text(set.m_rec.SUBNET), L"10.0.2.255");
  EXPECT_EQ(set.MoveNext(), 1);
  EXPECT_TRUE(set.IsEOF());
}

// A filter that matches nothing and a sort on a missing column would make Open fail or find no
// rows. Success therefore shows that the given statement replaces both.
TEST_P(TableRecordsetTest, AGivenStatementReplacesFilterAndSort) {
  InsertRow(L"CLIENTS", {{L"CLMACADD", L"00A0C9000001"}, {L"SUBNET", L""}});
  const CNTStatement statement(
      L"Select SWREPS.SWREPID,SWREPNAME,SWREPPATH,SWREPUSR,SWREPPWD,FTPPATH,FTPUSR,FTPPWD From SWREPS,CLIENTS "
      L"Where CLIENTS.CLMACADD = ? And SWREPS.SWREPNAME = 'MASTER'",
      {L"00A0C9000001"});
  CNTSwRepsRecordset set(m_database);
  set.m_strFilter = CNTStatement(L"1 = 0");
  set.m_strSort = L"NOSUCHCOLUMN";
  ASSERT_EQ(set.Open(kStatic, statement), 1) << set.GetErrorText();
  EXPECT_EQ(set.GetSQL().Text(), statement.Text());
  EXPECT_EQ(set.m_rec.SWREPID, 1);
}

TEST_P(TableRecordsetTest, AStatementWithTooFewColumnsCannotBeBound) {
  CNTSwRepsRecordset set(m_database);
  // The statement yields two columns, while the record binds eight.
  EXPECT_EQ(set.Open(kStatic, L"Select SWREPID, SWREPNAME from SWREPS"), 0);
  EXPECT_EQ(std::wstring(set.GetErrorText()), L"Fail to bind columns data with application variables");
  // The recordset stays open even though binding failed.
  EXPECT_TRUE(set.IsOpen());
}

TOLMIRA_DB_TEST_SUITE(TableRecordsetTest);

// SQLite keeps whatever text a column is given; a row that does not fit its
// record fails with a clear text instead of reading as something else.
class MalformedRowTest : public TableRecordsetTest {};

// Each case empties CLIENTS and inserts one bad value. The fetch must then fail with a text that
// names the column and the value.
TEST_P(MalformedRowTest, AValueOfTheWrongKindFailsTheFetch) {
  struct Case {
    const wchar_t* column;
    const wchar_t* value;
    const wchar_t* text;
  };
  const Case cases[] = {
      {L"FLASHSZ", L"abc", L"The column FLASHSZ holds 'abc', which is not a 32-bit number"},
      {L"MEM", L"4294967296", L"The column MEM holds '4294967296', which is not a 32-bit number"},
      {L"LASTDATETIME", L"yesterday", L"The column LASTDATETIME holds 'yesterday', which is not a date and time"},
  };
  for (const Case& c : cases) {
    db().execute(L"DELETE FROM CLIENTS");
    InsertRow(L"CLIENTS", {{L"CLMACADD", L"00A0C9000001"}, {c.column, c.value}});
    CNTClientRecordset set(m_database);
    // The failure comes during Open's first fetch. EOF is then set and the record stays cleared.
    EXPECT_EQ(set.Open(kStatic), 0) << c.column;
    EXPECT_EQ(std::wstring(set.GetErrorText()), c.text);
    EXPECT_TRUE(set.IsEOF());
    EXPECT_EQ(Text(set.m_rec.CLMACADD), L"");
  }
}

// Runs only on SQLite, the engine that stores text in numeric and date columns.
TOLMIRA_DB_TEST_SUITE_ON(MalformedRowTest, tolmira::odbc::Engine::sqlite);
