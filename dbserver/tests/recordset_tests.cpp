/*
 * Exercises the generated table recordsets and the plain recordset against a test database. Each
 * table class is opened, given a row, read back, edited and deleted, and further tests pin down
 * how updates, identity columns, filters, sorting, single-column mode and a closed connection
 * behave. Three FieldExchange visitors drive the round trip without naming any column.
 * FillExchange writes values derived from a seed and each member's bind position, CheckExchange
 * recomputes the same values to compare, and FirstColumnExchange turns the first bound column into
 * a parameterised filter. SqliteRecordsetTest is registered only for the SQLite engine.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dbserver/recordset/PlainRecordset.h"
#include "dbserver/recordset/TableRecordsets.h"
#include "dbserver/tests/support/gorvantrel_test.h"
#include "platform/odbc/error.h"
#include "platform/odbc/statement/statement.h"
#include "platform/text/text.h"

namespace gorvantrel::testing {
namespace {

namespace odbc = tolmira::odbc;
using tolmira::time::DateTime;

// Gives every bound member a value made of the field's position and a seed.
class FillExchange final : public FieldExchange {
 public:
  explicit FillExchange(int seed) : seed_(seed) {}
  // Positions come from index_, which grows with each call, so the values depend on the order in
  // which DoFieldExchange visits members; a fresh FillExchange is needed for each pass.
  void Text(std::wstring_view, std::wstring& member) override { member = Expected<std::wstring>(index_++); }
  void Long(std::wstring_view, std::int32_t& member) override { member = Expected<std::int32_t>(index_++); }
  void Bool(std::wstring_view, BOOL& member) override { member = Expected<BOOL>(index_++, true); }
  void Date(std::wstring_view, DateTime& member) override { member = Expected<DateTime>(index_++); }

  template <typename T>
  T Expected(int index, bool flag = false) const {
    if constexpr (std::is_same_v<T, std::wstring>) {
      return L"Grüße " + std::to_wstring(seed_) + L"-" + std::to_wstring(index);
    } else if constexpr (std::is_same_v<T, DateTime>) {
      return DateTime(2000 + index, seed_, 15, 10, 20, 30);
    } else if (flag) {
      return (seed_ + index) % 2;
    } else {
      return seed_ * 100 + index;
    }
  }

 private:
  int seed_;
  int index_ = 0;
};

// Compares every bound member with what FillExchange gave it.
class CheckExchange final : public FieldExchange {
 public:
  // Only the Expected of expected_ is used and its own counter never moves; index_ here must
  // advance in the same member order as the FillExchange pass being checked.
  explicit CheckExchange(int seed) : expected_(seed) {}
  void Text(std::wstring_view column, std::wstring& member) override {
    EXPECT_EQ(member, expected_.Expected<std::wstring>(index_++)) << tolmira::text::narrow(column);
  }
  void Long(std::wstring_view column, std::int32_t& member) override {
    EXPECT_EQ(member, expected_.Expected<std::int32_t>(index_++)) << tolmira::text::narrow(column);
  }
  void Bool(std::wstring_view column, BOOL& member) override {
    EXPECT_EQ(member, expected_.Expected<BOOL>(index_++, true)) << tolmira::text::narrow(column);
  }
  void Date(std::wstring_view column, DateTime& member) override {
    EXPECT_EQ(member, expected_.Expected<DateTime>(index_++)) << tolmira::text::narrow(column);
  }

 private:
  FillExchange expected_;
  int index_ = 0;
};

// The first bound column and the value FillExchange gives it.
class FirstColumnExchange final : public FieldExchange {
 public:
  explicit FirstColumnExchange(int seed) : fill_(seed) {}
  void Text(std::wstring_view column, std::wstring&) override { Take(column, fill_.Expected<std::wstring>(0)); }
  void Long(std::wstring_view column, std::int32_t&) override { Take(column, fill_.Expected<std::int32_t>(0)); }
  void Bool(std::wstring_view column, BOOL&) override { Take(column, fill_.Expected<BOOL>(0, true)); }
  void Date(std::wstring_view column, DateTime&) override {
    // Dates go in as their to_sql form so they bind as an odbc::Value like the other kinds.
    Take(column, odbc::Value(fill_.Expected<DateTime>(0).to_sql()));
  }
  // Stays empty if the recordset binds no member; otherwise it holds the first column with "= ?"
  // and that column's position-0 value as its one parameter.
  SqlCondition condition;

 private:
  void Take(std::wstring_view column, odbc::Value value) {
    // Only the first call sets the condition, and members are never written, so a pass over a
    // recordset leaves its current row as it was.
    if (condition.text.empty()) condition = {std::wstring(column) + L" = ?", {std::move(value)}};
  }
  FillExchange fill_;
};

// The filter finds just the row written with this seed, provided no other row holds the same value
// in that first column.
SqlCondition FindFilled(Recordset& set, int seed) {
  FirstColumnExchange first(seed);
  set.DoFieldExchange(first);
  return first.condition;
}

struct TableCase {
  const char* name;
  // A factory, so each test builds a fresh recordset of its own class on whatever connection db()
  // returns.
  std::function<std::unique_ptr<Recordset>(DbConnection*)> make;
};

template <typename Set>
TableCase Case(const char* name) {
  return {name, [](DbConnection* db) { return std::make_unique<Set>(db); }};
}

const std::vector<TableCase>& AllTables() {
  // Built once on the first call and shared by every later call; the names only label the
  // SCOPED_TRACE output.
  static const std::vector<TableCase> cases = {
      Case<CClientRecordset>("CLIENTS"),    Case<CClientReportRecordset>("CLIENTSREPORT"),
      Case<CClntViewRecordset>("CLNTVIEW"), Case<CCLSWPKGSRecordset>("CLSWPKGS"),
      Case<CDefImageRecordset>("DEFIMAGE"), Case<CDefSWPkgRecordset>("DEFSWPKG"),
      Case<CErrCodeRecordset>("ERRCODE"),   Case<CGroupTypeRecordset>("GROUPTYPE"),
      Case<CGroupValRecordset>("GROUPVAL"), Case<CLogOptionsRecordset>("LOGOPTIONS"),
      Case<CLogRecordset>("LOG"),           Case<CLogReportRecordset>("LOGREPORT"),
      Case<CParamtrRecordset>("PARAMTR"),   Case<CPendingRecordset>("PENDING"),
      Case<CPermissRecordset>("PERMISS"),   Case<CRTPendRecordset>("RTPEND"),
      Case<CSubnetRecordset>("SUBNET"),     Case<CSWPkgCatRecordset>("SWPKGCAT"),
      Case<CSWPkgRecordset>("SWPKGS"),      Case<CSWRepRecordset>("SWREPS"),
      Case<CVersionRecordset>("VERSION"),
  };
  return cases;
}

class RecordsetTest : public GorvantrelTest {};

TEST_P(RecordsetTest, EveryTableClassAddsReadsChangesAndDeletesARow) {
  for (const TableCase& table : AllTables()) {
    SCOPED_TRACE(table.name);
    std::unique_ptr<Recordset> set = table.make(db());
    // The first Open uses the default open type and serves only to add the row; the recordset is
    // then reopened with a filter for reading.
    set->Open();
    ASSERT_TRUE(set->CanAppend());
    set->AddNew();
    FillExchange fill1(1);
    set->DoFieldExchange(fill1);
    set->Update();

    // Reopening with the filter rereads the row from the database, so the check below compares
    // what Update stored rather than what was left in the members.
    set->SetFilter(FindFilled(*set, 1));
    set->Open(Recordset::OpenType::dynaset);
    ASSERT_FALSE(set->IsEOF());
    // A count of one means no other row in this table holds the seed-1 value in its first column.
    EXPECT_EQ(set->GetRecordCount(), 1);
    CheckExchange check1(1);
    set->DoFieldExchange(check1);

    // Edit works on the row just reread; every member gets a seed-2 value, so the seed-1 filter
    // would no longer match it.
    set->Edit();
    FillExchange fill2(2);
    set->DoFieldExchange(fill2);
    set->Update();
    set->SetFilter(FindFilled(*set, 2));
    set->Open();
    ASSERT_FALSE(set->IsEOF());
    CheckExchange check2(2);
    set->DoFieldExchange(check2);

    // Only this row matched the filter, so MoveNext after Delete reaches EOF, and Requery shows
    // the delete reached the database and not just the cursor.
    set->Delete();
    set->MoveNext();
    EXPECT_TRUE(set->IsEOF());
    set->Requery();
    EXPECT_TRUE(set->IsEOF());
  }
}

TEST_P(RecordsetTest, TheLogQueryJoinsTheErrorTextsAndIsReadOnly) {
  // Inserted directly so the query's join finds error texts for code 7.
  sql().execute(L"INSERT INTO ERRCODE (ERRCODE, ERRSDESC, ERRLDESC) VALUES (7, 'short', 'long')");
  CLogRecordset log(db());
  log.Open();
  log.AddNew();
  log.m_ACTION = L"Scheduled update";
  log.m_ERRCODE = 7;
  log.Update();

  CqryLogWithErrDescRecordset query(db());
  query.Open();
  ASSERT_FALSE(query.IsEOF());
  EXPECT_EQ(query.m_ACTION, L"Scheduled update");
  EXPECT_EQ(query.m_ERRCODE, 7);
  EXPECT_EQ(query.m_ERRSDESC, L"short");
  EXPECT_EQ(query.m_ERRLDESC, L"long");
  EXPECT_TRUE(query.IsFieldNull(&query.m_ERRDESC));
  // Being a query over a join, it refuses Edit by throwing odbc::Error.
  EXPECT_FALSE(query.CanUpdate());
  EXPECT_THROW(query.Edit(), odbc::Error);
}

// Update writes only members assigned after AddNew. A NULL text still reads as an empty string and
// a NULL date as a DateTime with null status, so IsFieldNull is how the two are told apart.
TEST_P(RecordsetTest, AddNewWritesOnlyTheMembersThatWereSet) {
  CLogRecordset log(db());
  log.Open();
  log.AddNew();
  log.m_ACTION = L"Find New Clients";
  log.m_ERRCODE = 0;  // a zero is a value, not a NULL
  log.Update();

  log.Open();
  // The count of one expects LOG to hold no other rows.
  ASSERT_EQ(log.GetRecordCount(), 1);
  EXPECT_EQ(log.m_ACTION, L"Find New Clients");
  EXPECT_FALSE(log.IsFieldNull(&log.m_ERRCODE));
  EXPECT_EQ(log.m_ERRCODE, 0);
  EXPECT_FALSE(log.IsFieldNull(&log.m_TRANSID));  // numbered by the database
  EXPECT_TRUE(log.IsFieldNull(&log.m_CLMACADD));
  EXPECT_EQ(log.m_CLMACADD, L"");
  EXPECT_TRUE(log.IsFieldNull(&log.m_CREATETIME));
  EXPECT_EQ(log.m_CREATETIME.status(), DateTime::Status::null);
}

// Adds a row in which only the text member is set.
template <typename Set>
void AddRowWith(DbConnection* db, std::wstring Set::*member) {
  // Only the given text member is assigned; every other column, the identity included, is left to
  // the database.
  Set set(db);
  set.Open();
  set.AddNew();
  set.*member = L"a";
  set.Update();
}

TEST_P(RecordsetTest, IdentityColumnsAreNumberedByTheDatabase) {
  const struct {
    const char* table;
    std::function<void(DbConnection*)> add;
    const wchar_t* ids;
  } cases[] = {
      {"LOG", [](DbConnection* db) { AddRowWith(db, &CLogRecordset::m_ACTION); },
       L"SELECT TRANSID FROM LOG ORDER BY TRANSID"},
      {"RTPEND", [](DbConnection* db) { AddRowWith(db, &CRTPendRecordset::m_ACTION); },
       L"SELECT RTPENDID FROM RTPEND ORDER BY RTPENDID"},
      {"SWREPS", [](DbConnection* db) { AddRowWith(db, &CSWRepRecordset::m_SWREPNAME); },
       L"SELECT SWREPID FROM SWREPS ORDER BY SWREPID"},
      {"VERSION", [](DbConnection* db) { AddRowWith(db, &CVersionRecordset::m_VERSION); },
       L"SELECT VERSIONID FROM VERSION ORDER BY VERSIONID"},
  };
  // For each table two rows are added and the two highest ids compared; ids come back as text from
  // GetFieldValue and are parsed with std::stoi.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    c.add(db());
    c.add(db());
    CPlainRecordset ids(db());
    ids.Open(Recordset::OpenType::snapshot, c.ids);
    std::vector<std::wstring> numbers;
    for (; !ids.IsEOF(); ids.MoveNext()) numbers.push_back(ids.GetFieldValue(0));
    // Guards the size() - 2 index used below.
    ASSERT_GE(numbers.size(), 2u);
    const auto last = std::stoi(numbers.back());
    const auto before = std::stoi(numbers[numbers.size() - 2]);
    EXPECT_GT(last, before);
    EXPECT_GT(before, 0);
  }
}

TEST_P(RecordsetTest, EditWritesOnlyTheChangedColumnsAndNullsOnRequest) {
  sql().execute(
      L"INSERT INTO CLIENTS (CLMACADD, CLNAME, IPADDR, CUSTOM1, FLASHSZ) VALUES ('00A0B0C0D0E0', 'one', "
      L"'10.0.0.1', 'custom', 64)");
  CClientRecordset clients(db());
  clients.SetFilter(L"CLMACADD = ?", {L"00a0b0c0d0e0"});  // texts compare without regard to case
  clients.Open(Recordset::OpenType::dynaset);
  ASSERT_FALSE(clients.IsEOF());
  // Another connection changes the address meanwhile; the edit must not undo it.
  sql().execute(L"UPDATE CLIENTS SET IPADDR = '10.0.0.2'");
  // Edit and Update send only dirty members, so IPADDR, changed behind the recordset since Open,
  // keeps the other connection's value; SetFieldNull both marks CUSTOM1 for writing and makes it
  // NULL.
  clients.Edit();
  clients.m_CLNAME = L"renamed";
  clients.SetFieldNull(&clients.m_CUSTOM1);
  EXPECT_TRUE(clients.IsFieldDirty(&clients.m_CLNAME));
  EXPECT_FALSE(clients.IsFieldDirty(&clients.m_IPADDR));
  clients.Update();
  EXPECT_EQ(clients.m_CLNAME, L"renamed");
  EXPECT_TRUE(clients.IsFieldNull(&clients.m_CUSTOM1));

  // get_text and get_int32 count columns from 1, and get_text gives std::nullopt for a NULL.
  odbc::Statement row(sql(), L"SELECT CLNAME, IPADDR, CUSTOM1, FLASHSZ FROM CLIENTS");
  row.execute();
  ASSERT_TRUE(row.fetch());
  EXPECT_EQ(row.get_text(1), L"renamed");
  EXPECT_EQ(row.get_text(2), L"10.0.0.2");
  EXPECT_EQ(row.get_text(3), std::nullopt);
  EXPECT_EQ(row.get_int32(4), 64);
}

TEST_P(RecordsetTest, ValuesInFiltersAreParameters) {
  sql().execute(L"INSERT INTO PERMISS (USERID, ADMIN) VALUES ('o''brien', 1)");
  CPermissRecordset permiss(db());
  // The apostrophe is bound as a parameter, not written into the SQL text, so unlike the INSERT
  // above it needs no doubling.
  permiss.SetFilter(L"userid = ?", {L"o'brien"});
  permiss.Open();
  ASSERT_FALSE(permiss.IsEOF());
  EXPECT_EQ(permiss.m_USERID, L"o'brien");
  // A value shaped like SQL is compared as one literal string and matches no row.
  permiss.SetFilter(L"userid = ?", {L"x' or '1'='1"});
  permiss.Open();
  EXPECT_TRUE(permiss.IsEOF());
}

TEST_P(RecordsetTest, TheViewClassSortsByViewNameUnlessToldOtherwise) {
  for (const wchar_t* name : {L"beta", L"Alpha", L"gamma"}) {
    sql().execute(L"INSERT INTO CLNTVIEW (VIEWNAME, USERID) VALUES (?, 'x')", {name});
  }
  CClntViewRecordset views(db());
  views.SetFilter(L"USERID = ?", {L"x"});
  views.Open();
  std::vector<std::wstring> names;
  for (; !views.IsEOF(); views.MoveNext()) names.push_back(views.m_VIEWNAME);
  // Alpha precedes beta, so the default order ignores letter case.
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Alpha", L"beta", L"gamma"}));
  // A new m_strSort takes effect only at Requery, which also moves back to the first row of the
  // new order.
  views.m_strSort = L"viewname DESC";
  views.Requery();
  EXPECT_EQ(views.m_VIEWNAME, L"gamma");
  views.MoveLast();
  EXPECT_EQ(views.m_VIEWNAME, L"Alpha");
}

// Single-column mode is chosen by m_nFields = 1 with an SQL text given to Open; the one value
// lands in m_lSingleValue for counts or m_strSingleValue for texts instead of the usual members.
TEST_P(RecordsetTest, SingleColumnModeReadsOneValueByPosition) {
  for (const wchar_t* package : {L"p1", L"p2"}) {
    sql().execute(L"INSERT INTO PENDING (CLMACADD, SWPKGNAM) VALUES ('00A0B0C0D0E0', ?)", {package});
  }
  sql().execute(L"INSERT INTO PENDING (CLMACADD, SWPKGNAM) VALUES ('111111111111', 'p1')");
  for (const auto& [group2, mac] : {std::pair{L"south", L"1"}, {L"North", L"2"}, {L"south", L"3"}, {nullptr, L"4"}}) {
    sql().execute(L"INSERT INTO CLIENTS (CLMACADD, GROUP2) VALUES (?, ?)", {mac, group2});
  }
  sql().execute(L"INSERT INTO PERMISS (USERID) VALUES ('anna')");

  CPendingRecordset pending(db());
  EXPECT_TRUE(pending.m_strSingleColumn.empty());
  pending.m_nFields = 1;
  pending.SetFilter(L"CLMACADD = ?", {L"00A0B0C0D0E0"});
  // The filter still applies to the given SQL, so only the two PENDING rows of the first address
  // are counted and the third row is not; the result cannot be updated.
  pending.Open(Recordset::OpenType::snapshot, L"select count(*) as TotalNumbers from pending");
  EXPECT_EQ(pending.m_lSingleValue, 2);
  EXPECT_FALSE(pending.CanUpdate());

  CClientRecordset count(db());
  count.m_nFields = 1;
  // The column name is matched without regard to case.
  count.m_strSingleColumn = L"tOtAlNuMbErS";
  count.Open(Recordset::OpenType::snapshot, L"select count(*) as TotalNumbers from clients");
  // No filter here, so all four clients count, including the one whose GROUP2 is NULL.
  EXPECT_EQ(count.m_lSingleValue, 4);

  CClientRecordset values(db());
  values.m_nFields = 1;
  values.m_strSingleColumn = L"GROUP2";
  // Filter and sort are set through the members directly; the filter drops the NULL group and
  // DISTINCT folds the two south rows, leaving two values.
  values.m_strFilter = L"GROUP2 is not null";
  values.m_strSort = L"GROUP2";
  values.Open(Recordset::OpenType::snapshot, L"select distinct GROUP2 from clients");
  std::vector<std::wstring> groups;
  for (; !values.IsEOF(); values.MoveNext()) groups.push_back(values.m_strSingleValue);
  EXPECT_EQ(groups, (std::vector<std::wstring>{L"North", L"south"}));

  CPermissRecordset users(db());
  // CPermissRecordset starts with TotalCount as its single column, whereas CPendingRecordset
  // starts with none.
  EXPECT_EQ(users.m_strSingleColumn, L"TotalCount");
  users.m_nFields = 1;
  users.Open(Recordset::OpenType::snapshot, L"select count(*) as TotalCount from permiss");
  EXPECT_EQ(users.m_lSingleValue, 1);
}

// Once its connection is closed, a recordset reports itself closed, at EOF and without a database.
// Each call that would reach the database throws odbc::Error with kNoConnection, and ADD_FAILURE
// catches a call that returns instead.
TEST_P(RecordsetTest, ARecordsetOfAClosedConnectionRefusesEveryUse) {
  auto connection = OpenConnection();
  auto kept = std::make_unique<CPermissRecordset>(connection.get());
  kept->Open();
  ASSERT_TRUE(kept->IsOpen());

  connection->Close();
  EXPECT_FALSE(kept->IsOpen());
  EXPECT_TRUE(kept->IsEOF());
  EXPECT_EQ(kept->GetDatabase(), nullptr);
  for (const auto& use :
       std::vector<std::function<void()>>{[&] { kept->Open(); }, [&] { kept->MoveNext(); }, [&] { kept->AddNew(); },
                                          [&] { kept->Edit(); }, [&] { kept->Requery(); }}) {
    try {
      use();
      ADD_FAILURE() << "a detached recordset was used";
    } catch (const odbc::Error& error) {
      EXPECT_EQ(error.sqlstate(), odbc::sqlstate::kNoConnection);
    }
  }
  // The connection object may be deleted before the recordsets kept on it.
  connection.reset();
  kept.reset();
  auto other = OpenConnection();
  // A recordset made on a connection that is destroyed afterwards also has no database and refuses
  // Open.
  CPermissRecordset orphan(other.get());
  other.reset();
  EXPECT_EQ(orphan.GetDatabase(), nullptr);
  EXPECT_THROW(orphan.Open(), odbc::Error);
}

class SqliteRecordsetTest : public GorvantrelTest {};

// Each Open meets a stored value that does not fit its member's kind. The error comes from Open
// itself and leaves the recordset closed; a text in the number column yields kNotANumber, while
// for the date column only an odbc::Error is required.
TEST_P(SqliteRecordsetTest, AColumnThatDoesNotHoldItsKindIsRefusedCleanly) {
  // SQLite keeps whatever a column is given.
  sql().execute(L"INSERT INTO CLIENTS (CLMACADD, FLASHSZ) VALUES ('1', 'lots')");
  sql().execute(L"INSERT INTO LOG (ACTION, CREATETIME) VALUES ('a', 'yesterday')");
  CClientRecordset clients(db());
  try {
    clients.Open();
    ADD_FAILURE() << "a text was read as a number";
  } catch (const odbc::Error& error) {
    EXPECT_EQ(error.sqlstate(), odbc::sqlstate::kNotANumber);
  }
  EXPECT_FALSE(clients.IsOpen());
  CLogRecordset log(db());
  EXPECT_THROW(log.Open(), odbc::Error);
  EXPECT_FALSE(log.IsOpen());
}

TOLMIRA_DB_TEST_SUITE(RecordsetTest);
// Registered for SQLite alone, as the INSERTs above depend on that engine storing any value in any
// column.
TOLMIRA_DB_TEST_SUITE_ON(SqliteRecordsetTest, tolmira::odbc::Engine::sqlite);

}  // namespace
}  // namespace gorvantrel::testing
