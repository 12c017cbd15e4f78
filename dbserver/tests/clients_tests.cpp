// Changing the set of clients: rewriting a client, adding one by hand and
// deleting one, on both engines.
#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dbserver/operations/AuditRow.h"
#include "dbserver/tests/support/audit_rows.h"
#include "dbserver/tests/support/clients_fixture.h"
#include "dbserver/tests/support/gorvantrel_test.h"
#include "platform/text/format.h"
#include "platform/text/text.h"
#include "testing/db/table_text.h"
#include "testing/db/refused_writes.h"

namespace gorvantrel::testing {
namespace {

namespace odbc = tolmira::odbc;
using Names = std::vector<std::wstring>;

// MACs of two of the six sample clients. Alpha starts with GROUP1 North, and Echo's group is
// logged as "Unassigned".
constexpr const wchar_t* kEcho = L"0A0000000005";
constexpr const wchar_t* kAlpha = L"0A0000000001";
// The refusal text, leading space included, shared by the tests that change OS or image.
constexpr std::wstring_view kOsOrImageRefusal =
    L" OS/Image contents in clients can not be updated by dragging and dropping.";

class ClientsTest : public GorvantrelTest {
 protected:
  // Every test starts with the six sample clients, root as administrator and anna without rights,
  // acting as root.
  void SetUp() override {
    GorvantrelTest::SetUp();
    InsertSampleClients(sql());
    AddUser(L"root", true);
    AddUser(L"anna", false);
    server().SetUser(L"root");
  }

  // The MAC is bound as a parameter. The result is nullopt both for a NULL column and for a
  // missing row.
  std::optional<std::wstring> Column(const wchar_t* column, const std::wstring& mac) {
    return QueryText(sql(), std::wstring(L"SELECT ") + column + L" FROM CLIENTS WHERE CLMACADD = ?", {mac});
  }

  CLIENTINFO Read(const std::wstring& mac) {
    CLIENTINFO client;
    EXPECT_TRUE(server().GetClientInfo(db(), &mac, &client));
    return client;
  }

  // Gives -1 when the query returns no value, so a failed query can never pass for a count of
  // zero.
  std::int64_t Count(const std::wstring& statement) { return sql().query_int64(statement).value_or(-1); }

  // The record of the example terminal a console adds by hand.
  static CLIENTINFO NewClient() {
    CLIENTINFO client;
    client.CLMACADD = L"0A1B2C3D4E5F";
    client.CLNAME = L"Lobby01";
    client.OS = L"CE";
    client.FLASHSZ = 16;
    client.MEM = 32;
    client.SUBNET = L"10.1.0.0";
    client.MGMTTYPE = L"Agent";
    client.GROUP[0] = L"Floor2";
    return client;
  }
};

// ---- Rewriting a client.

TEST_P(ClientsTest, MovingAClientRewritesItsRowStampsItAndLogsBothPlaces) {
  CLIENTINFO echo = Read(kEcho);
  // LASTDATETIME starts as NULL; the rewrite below must set it.
  ASSERT_EQ(Column(L"LASTDATETIME", kEcho), std::nullopt);
  echo.GROUP[0] = L"North";
  echo.CUSTOM1 = L"rack 2";
  echo.MEM = 64;
  echo.WINS = TRUE;
  ASSERT_TRUE(server().ModifyClientInfo(db(), &echo));
  EXPECT_EQ(Column(L"GROUP1", kEcho), L"North");
  EXPECT_EQ(Column(L"CUSTOM1", kEcho), L"rack 2");
  // Column reads back as text, so MEM 64 compares as "64".
  EXPECT_EQ(Column(L"MEM", kEcho), L"64");
  EXPECT_EQ(Read(kEcho).WINS, TRUE);
  EXPECT_NE(Column(L"LASTDATETIME", kEcho), std::nullopt);

  echo.GROUP[1] = L"Sales";
  echo.CUSTOM1.clear();
  ASSERT_TRUE(server().ModifyClientInfo(db(), &echo));
  // A cleared text is stored as NULL and reads back as an empty string.
  EXPECT_EQ(Column(L"CUSTOM1", kEcho), std::nullopt);
  EXPECT_EQ(Read(kEcho).CUSTOM1, L"");
  echo.GROUP[1].clear();
  echo.GROUP[2] = L"Floor2";
  ASSERT_TRUE(server().ModifyClientInfo(db(), &echo));

  const std::vector<LoggedRow> rows = LoggedRows(sql());
  ASSERT_EQ(rows.size(), 3u);
  // The group path is built from the six GROUP slots. Only GROUP1 North reads "North". North and
  // Sales with the rest empty read "North < Sales < Unassigned ", with a trailing space. North, an
  // empty slot and Floor2 read "North < Unassigned < Floor2". Each row's old path is the previous
  // row's new one.
  EXPECT_EQ(rows[0].action, L"Moved client \"Echo\" from group \"Unassigned\" to group \"North\"");
  EXPECT_EQ(rows[1].action, L"Moved client \"Echo\" from group \"North\" to group \"North < Sales < Unassigned \"");
  EXPECT_EQ(rows[2].action,
            L"Moved client \"Echo\" from group \"North < Sales < Unassigned \" to group \"North < Unassigned < Floor2\"");
  EXPECT_EQ(rows[0].mac, kEcho);
  EXPECT_EQ(rows[0].user, L"root");
}

TEST_P(ClientsTest, AChangeOfOsOrImageIsRefusedAndChangesNothing) {
  CLIENTINFO alpha = Read(kAlpha);
  alpha.GROUP[0] = L"South";
  // Member pointers let the same check run once with OS and once with IMAGE changed to "XP".
  for (std::wstring CLIENTINFO::*field : {&CLIENTINFO::OS, &CLIENTINFO::IMAGE}) {
    CLIENTINFO changed = alpha;
    changed.*field = L"XP";
    EXPECT_FALSE(server().ModifyClientInfo(db(), &changed));
    EXPECT_EQ(*server().GetLastErrorText(), L" OS/Image contents in clients can not be updated by dragging and dropping.");
  }
  // The group change made in the same record was not applied either, and no time stamp was
  // written.
  EXPECT_EQ(Column(L"GROUP1", kAlpha), L"North");
  EXPECT_EQ(Column(L"LASTDATETIME", kAlpha), std::nullopt);

  // An empty OS matches a NULL one.
  sql().execute(L"UPDATE CLIENTS SET OS = NULL WHERE CLMACADD = ?", {kAlpha});
  alpha.OS.clear();
  EXPECT_TRUE(server().ModifyClientInfo(db(), &alpha));
  EXPECT_EQ(Column(L"GROUP1", kAlpha), L"South");
}

TEST_P(ClientsTest, RewritingNeedsTheRightAndAKnownClient) {
  CLIENTINFO alpha = Read(kAlpha);
  alpha.GROUP[0] = L"South";
  server().SetUser(L"anna");
  EXPECT_FALSE(server().ModifyClientInfo(db(), &alpha));
  EXPECT_EQ(*server().GetLastErrorText(), L"anna does not have the right to change client infomation.");
  // Granting CHGCLINFO is enough; anna stays a non-administrator.
  GrantRight(sql(), L"anna", L"CHGCLINFO");
  EXPECT_TRUE(server().ModifyClientInfo(db(), &alpha));

  CLIENTINFO stranger = alpha;
  stranger.CLMACADD = L"0AFFFFFFFFFF";
  EXPECT_FALSE(server().ModifyClientInfo(db(), &stranger));
  EXPECT_EQ(*server().GetLastErrorText(), L"Client 0AFFFFFFFFFF does not exist in database");
  EXPECT_FALSE(server().ModifyClientInfo(db(), nullptr));
  EXPECT_EQ(*server().GetLastErrorText(), L"ClientInfo pointer is not initilaized.");
  server().SetUser(L"");
  // An empty user name is refused before the record is looked at.
  EXPECT_FALSE(server().ModifyClientInfo(db(), &alpha));
  EXPECT_EQ(*server().GetLastErrorText(), L"User name not known!");
}

TEST_P(ClientsTest, RewritingWritesTheRowWithoutALogRowWhenTheCategoryIsOff) {
  // With the client-manager-groups category off, the row is rewritten but no log row is added.
  SetLogOption(sql(), kLogClntMgrGrps, false);
  CLIENTINFO alpha = Read(kAlpha);
  alpha.CLNAME = L"Alpha's desk";
  ASSERT_TRUE(server().ModifyClientInfo(db(), &alpha));
  EXPECT_EQ(Column(L"CLNAME", kAlpha), L"Alpha's desk");
  EXPECT_TRUE(LoggedRows(sql()).empty());
}

TEST_P(ClientsTest, AListIsStoredWholeOrNotAtAll) {
  CLIENTINFO alpha = Read(kAlpha);
  CLIENTINFO echo = Read(kEcho);
  alpha.GROUP[0] = L"West";
  echo.GROUP[0] = L"West";
  CLIENTINFO refused = echo;
  // The refusal comes from the second record. The first record, which is valid, must not be stored
  // either.
  refused.IMAGE = L"XP";  // the server refuses a change of image
  const std::list<CLIENTINFO> halfRefused = {alpha, refused};
  EXPECT_FALSE(server().ModifyClientInfoList(db(), &halfRefused));
  EXPECT_EQ(*server().GetLastErrorText(), L" OS/Image contents in clients can not be updated by dragging and dropping.");
  EXPECT_EQ(Column(L"GROUP1", kAlpha), L"North");
  // The refused list wrote no log row, not even for the valid first record.
  EXPECT_TRUE(LoggedRows(sql()).empty());

  const std::list<CLIENTINFO> both = {alpha, echo};
  ASSERT_TRUE(server().ModifyClientInfoList(db(), &both)) << *server().GetLastErrorText();
  EXPECT_EQ(Column(L"GROUP1", kAlpha), L"West");
  EXPECT_EQ(Column(L"GROUP1", kEcho), L"West");
  EXPECT_EQ(LoggedRows(sql()).size(), 2u);

  server().SetUser(L"anna");
  // anna lacks the right, so the whole list is refused.
  EXPECT_FALSE(server().ModifyClientInfoList(db(), &both));
  EXPECT_FALSE(server().ModifyClientInfoList(db(), nullptr));
  EXPECT_EQ(*server().GetLastErrorText(), L"ClientInfo pointer is not initilaized.");
}

// A list longer than one update (25 rows): each record lands in its own
// row with its own values, and a refusal at the list's end leaves every row
// as it was.
TEST_P(ClientsTest, AListOfManyClientsWritesEachRecordToItsOwnRowOrNoneAtAll) {
  // Sixty rows span more than two of the 25-row updates named above.
  constexpr int kMany = 60;
  std::vector<std::wstring> macs, names;
  {
    // The 60 inserts are committed together at the end of the block.
    odbc::Transaction inserts(sql());
    for (int i = 0; i < kMany; ++i) {
      // For i = 7 this gives MAC "0B0000000007" and name "Many007".
      macs.push_back(tolmira::text::format(L"0B00000%05d", i));
      names.push_back(tolmira::text::format(L"Many%03d", i));
      InsertClient(sql(), {macs.back().c_str(), names.back().c_str(), L"North", L"", L""});
    }
    inserts.commit();
  }
  std::list<CLIENTINFO> records;
  for (int i = 0; i < kMany; ++i) {
    CLIENTINFO client = Read(macs[i]);
    client.GROUP[0] = L"West";
    // The values vary with i so that rows can't be swapped unnoticed. For i = 0 the record holds
    // GROUP2 "Row0", an empty CUSTOM1, MEM 1000 and WINS 0. For i = 1 it holds an empty GROUP2,
    // "desk 1", 1001 and 1.
    client.GROUP[1] = i % 2 == 0 ? L"Row" + std::to_wstring(i) : L"";
    client.CUSTOM1 = i % 3 == 0 ? L"" : L"desk " + std::to_wstring(i);
    client.MEM = 1000 + i;
    client.WINS = i % 2;
    records.push_back(client);
  }
  // Snapshots the 0B clients as one text line per row, ordered by MAC, with NULL shown as
  // "<NULL>".
  const auto rows = [&] {
    return RowsOf(sql(), L"SELECT CLMACADD, CLNAME, GROUP1, GROUP2, CUSTOM1, MEM, WINS, OS FROM CLIENTS "
                         L"WHERE CLMACADD LIKE '0B%' ORDER BY CLMACADD");
  };
  const std::vector<std::wstring> before = rows();

  struct Refusal {
    const char* name;
    void (*spoil)(CLIENTINFO&);
    std::wstring text;
  };
  const Refusal refusals[] = {
      {"unknown client", [](CLIENTINFO& c) { c.CLMACADD = L"0BFFFFFFFFFF"; },
       L"Client 0BFFFFFFFFFF does not exist in database"},
      {"changed image", [](CLIENTINFO& c) { c.IMAGE = L"Other"; }, std::wstring(kOsOrImageRefusal)},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    // The spoiled record is a copy of the first record, appended at the end. The refusal therefore
    // comes after all 60 valid records, in a list of 61.
    std::list<CLIENTINFO> spoiled = records;
    CLIENTINFO last = spoiled.front();
    refusal.spoil(last);
    spoiled.push_back(last);
    EXPECT_FALSE(server().ModifyClientInfoList(db(), &spoiled));
    EXPECT_EQ(*server().GetLastErrorText(), refusal.text);
    // Not a single one of the 60 rows changed.
    EXPECT_EQ(rows(), before);
    EXPECT_TRUE(LoggedRows(sql()).empty());
  }

  ASSERT_TRUE(server().ModifyClientInfoList(db(), &records)) << *server().GetLastErrorText();
  std::vector<std::wstring> expected;
  for (int i = 0; i < kMany; ++i) {
    // For i = 0 the line is "0B0000000000|Many000|West|Row0|<NULL>|1000|0|CE". OS stays CE.
    expected.push_back(macs[i] + L"|" + names[i] + L"|West|" + (i % 2 == 0 ? L"Row" + std::to_wstring(i) : L"<NULL>") +
                       L"|" + (i % 3 == 0 ? L"<NULL>" : L"desk " + std::to_wstring(i)) + L"|" +
                       std::to_wstring(1000 + i) + L"|" + std::to_wstring(i % 2) + L"|CE");
  }
  EXPECT_EQ(rows(), expected);
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM CLIENTS WHERE CLMACADD LIKE '0B%' AND LASTDATETIME IS NOT NULL"), kMany);
  const std::vector<LoggedRow> logged = LoggedRows(sql());
  ASSERT_EQ(logged.size(), static_cast<std::size_t>(kMany));
  // Client 0 has Row0 in GROUP2, so its path ends in " < Unassigned ". Client 59 is odd, so GROUP2
  // is empty and its path is just "West".
  EXPECT_EQ(logged[0].action, L"Moved client \"Many000\" from group \"North\" to group \"West < Row0 < Unassigned \"");
  EXPECT_EQ(logged[0].mac, macs[0]);
  EXPECT_EQ(logged[kMany - 1].action, L"Moved client \"Many059\" from group \"North\" to group \"West\"");
  // The other clients stay where they were.
  EXPECT_EQ(Column(L"GROUP1", kAlpha), L"North");
}

// The same client twice in a list: the second record moves it from where
// the first one put it, and the second record's values stay.
TEST_P(ClientsTest, TheSameClientTwiceInAListMovesFromWhereTheFirstRecordPutIt) {
  CLIENTINFO west = Read(kAlpha);
  // All six slots are set, so no group of Alpha's from before survives.
  west.GROUP = {L"West", L"", L"", L"", L"", L""};
  CLIENTINFO east = west;
  east.GROUP[0] = L"East";
  east.CLMACADD = tolmira::text::to_lower(east.CLMACADD);  // the key in other letters is the same client
  const std::list<CLIENTINFO> twice = {west, east};
  ASSERT_TRUE(server().ModifyClientInfoList(db(), &twice)) << *server().GetLastErrorText();
  // The second record's values stay: GROUP1 East, with GROUP2 NULL.
  EXPECT_EQ(Column(L"GROUP1", kAlpha), L"East");
  EXPECT_EQ(Column(L"GROUP2", kAlpha), std::nullopt);
  // The lower-case key did not create a seventh client.
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM CLIENTS"), 6);
  EXPECT_EQ(LoggedActions(sql()), (Names{L"Moved client \"Alpha\" from group \"North < Sales < Floor1\" to group \"West\"",
                                          L"Moved client \"Alpha\" from group \"West\" to group \"East\""}));
}

// ---- Adding a client by hand.

TEST_P(ClientsTest, AnAddedClientStoresItsFieldsWithNullForEmptyTexts) {
  CLIENTINFO client = NewClient();
  // CLNAME is trimmed, both in the record passed in and in the stored row. IPADDR " " and MEM -1
  // are stored as given.
  client.CLNAME = L"  Lobby01 ";
  client.IPADDR = L" ";
  client.MEM = -1;
  ASSERT_TRUE(server().AddClient(db(), &client));
  EXPECT_EQ(client.CLNAME, L"Lobby01");
  const std::wstring mac = client.CLMACADD;
  EXPECT_EQ(Column(L"CLNAME", mac), L"Lobby01");
  EXPECT_EQ(Column(L"IPADDR", mac), L" ");
  EXPECT_EQ(Column(L"FLASHSZ", mac), L"16");
  EXPECT_EQ(Column(L"MEM", mac), L"-1");
  // CLIENTID was not set in the record and is stored as 0.
  EXPECT_EQ(Column(L"CLIENTID", mac), L"0");
  EXPECT_EQ(Column(L"GROUP1", mac), L"Floor2");
  EXPECT_EQ(Column(L"GROUP2", mac), std::nullopt);
  // The empty licence fields and group slots are stored as NULL.
  EXPECT_EQ(Column(L"OSLICKEY", mac), std::nullopt);
  EXPECT_EQ(Column(L"GROUP4", mac), std::nullopt);
  const std::vector<LoggedRow> rows = LoggedRows(sql());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].action, L"Manually added client");
  EXPECT_EQ(rows[0].mac, mac);

  // The same MAC again: the database's refusal, and no second row.
  EXPECT_FALSE(server().AddClient(db(), &client));
  // The text comes from the database, so only that there is one is checked.
  EXPECT_NE(*server().GetLastErrorText(), L"");
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM CLIENTS WHERE CLMACADD = '0A1B2C3D4E5F'"), 1);
  EXPECT_EQ(LoggedRows(sql()).size(), 1u);
}

TEST_P(ClientsTest, AnIncompleteRecordIsRefusedAfterTrimming) {
  const std::wstring required =
      L"MAC Address, Name, Operating System, Subnet, DOC size and Management Type are required when manually add "
      L"client, but one or more of these fields is(are) empty ";
  const std::wstring licence =
      L"Please supply license key, license organization, license name when client OS is 'NT' or '2k'";
  const struct {
    void (*change)(CLIENTINFO&);
    const std::wstring* refusal;
  } cases[] = {
      {[](CLIENTINFO& c) { c.CLMACADD.clear(); }, &required},
      {[](CLIENTINFO& c) { c.CLNAME = L"\t"; }, &required},
      {[](CLIENTINFO& c) { c.OS.clear(); }, &required},
      {[](CLIENTINFO& c) { c.SUBNET = L"   "; }, &required},
      {[](CLIENTINFO& c) { c.MGMTTYPE = L" "; }, &required},
      {[](CLIENTINFO& c) { c.FLASHSZ = 0; }, &required},
      {[](CLIENTINFO& c) { c.OS = L"NT"; }, &licence},
      {[](CLIENTINFO& c) { c.OS = L"XP"; c.OSLICKEY = L"k"; c.OSLICORG = L"o"; }, &licence},
      {[](CLIENTINFO& c) { c.OS = L"2K"; c.OSLICKEY = L"k"; c.OSLICNAM = L"n"; }, &licence},
  };
  for (const auto& c : cases) {
    CLIENTINFO client = NewClient();
    c.change(client);
    EXPECT_FALSE(server().AddClient(db(), &client));
    EXPECT_EQ(*server().GetLastErrorText(), *c.refusal);
  }
  // No refused case added a row.
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM CLIENTS"), 6);
  EXPECT_FALSE(server().AddClient(db(), nullptr));
  EXPECT_EQ(*server().GetLastErrorText(), L"CLIENTINFO pointer is not initialized");
}

TEST_P(ClientsTest, LicenceFieldsAreNeededOnlyForTheKindsWrittenInCapitals) {
  const struct {
    const wchar_t* mac;
    const wchar_t* os;
    const wchar_t* key;
  } accepted[] = {{L"0A0000000101", L"nt", L""}, {L"0A0000000102", L"xp", L""}, {L"0A0000000103", L"XP", L" "}};
  for (const auto& a : accepted) {
    CLIENTINFO client = NewClient();
    client.CLMACADD = a.mac;
    client.OS = a.os;
    client.OSLICKEY = a.key;
    client.OSLICORG = a.key;
    client.OSLICNAM = a.key;
    EXPECT_TRUE(server().AddClient(db(), &client)) << a.os << ": " << *server().GetLastErrorText();
  }
  EXPECT_EQ(Column(L"OSLICNAM", L"0A0000000103"), L" ");
}

TEST_P(ClientsTest, AddingNeedsAdministratorOrTheRightToAddByHand) {
  // The category is switched off, so the successful add below writes no log row.
  SetLogOption(sql(), kLogClntManAdd, false);
  CLIENTINFO client = NewClient();
  server().SetUser(L"anna");
  EXPECT_FALSE(server().AddClient(db(), &client));
  EXPECT_EQ(*server().GetLastErrorText(), L"\"anna\" doesn't have the right to manually add client");
  server().SetUser(L"");
  EXPECT_FALSE(server().AddClient(db(), nullptr));
  // Even a null record is refused with the PERMISS text when the user is empty, so the user is
  // checked before the pointer.
  EXPECT_EQ(*server().GetLastErrorText(), L"No record found in PERMISS table");

  GrantRight(sql(), L"anna", L"MANADDCLIENT");
  server().SetUser(L"anna");
  // Quotes and SQL-like text are stored exactly as given.
  client.CLNAME = L"O'Brien's', CLNAME = 'x";
  ASSERT_TRUE(server().AddClient(db(), &client));
  EXPECT_EQ(Column(L"CLNAME", client.CLMACADD), L"O'Brien's', CLNAME = 'x");
  EXPECT_TRUE(LoggedRows(sql()).empty());
}

TEST_P(ClientsTest, SqlValuesAreAppendedAsMarkersOrNull) {
  const struct {
    const wchar_t* column;
    const wchar_t* value;
    const wchar_t* text;
    std::size_t parameters;
  } cases[] = {
      {L"", L"", L"x, NULL", 0},
      {L"IPADDR", L"", L"x, IPADDR = NULL", 0},
      {L"", L"it's", L"x, ?", 1},
      {L"IPADDR", L"10.0.0.1", L"x, IPADDR = ?", 1},
  };
  for (const auto& c : cases) {
    std::wstring sqlText = L"x";
    std::vector<odbc::Value> parameters;
    server().AddSQLValue(&sqlText, &parameters, c.column, c.value);
    EXPECT_EQ(sqlText, c.text);
    ASSERT_EQ(parameters.size(), c.parameters);
    if (c.parameters == 1) {
      EXPECT_EQ(std::get<std::wstring>(parameters[0].variant()), c.value);
    }
  }
}

// ---- Deleting a client.

TEST_P(ClientsTest, DeletingAClientRemovesItsRowAndHistoryButNotOtherClientsRows) {
  // Both clients get a history row, but only Echo has a pending update. Deleting Alpha must leave
  // Echo's rows alone.
  sql().execute(L"INSERT INTO CLSWPKGS (CLMACADD, SWPKGNAM, TRANSID) VALUES (?, 'Office', 1), (?, 'Office', 2)",
                {kAlpha, kEcho});
  sql().execute(L"INSERT INTO PENDING (CLMACADD, SWPKGNAM, STATUS) VALUES (?, 'Office', 'WAITING')", {kEcho});
  const std::wstring alpha = kAlpha;
  ASSERT_TRUE(server().DeleteClient(db(), &alpha));
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM CLIENTS WHERE CLMACADD = '0A0000000001'"), 0);
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM CLSWPKGS"), 1);
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM PENDING"), 1);
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM CLIENTS"), 5);

  // A client that is not there: nothing to delete, named "Deleted".
  ASSERT_TRUE(server().DeleteClient(db(), &alpha));
  const std::vector<LoggedRow> rows = LoggedRows(sql());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].action, L"Deleted client \"Alpha\"");
  EXPECT_EQ(rows[0].mac, kAlpha);
  EXPECT_EQ(rows[1].action, L"Deleted client \"Deleted\"");
}

TEST_P(ClientsTest, AClientThatPendingUpdatesOrCommandsNameIsRefusedWithTheReferenceText) {
  const std::wstring alpha = kAlpha;
  const struct {
    const wchar_t* insert;
    const wchar_t* refusal;
  } cases[] = {
      {L"INSERT INTO PENDING (CLMACADD, SWPKGNAM, STATUS) VALUES (?, 'Office', 'WAITING')",
       L"DELETE statement conflicted with COLUMN REFERENCE constraint 'FK_PENDING_CLIENTS'"},
      {L"INSERT INTO RTPEND (CLMACADD, ACTION) VALUES (?, 'Reboot')",
       L"DELETE statement conflicted with COLUMN REFERENCE constraint 'FK_RTPEND_CLIENTS'"},
  };
  for (const auto& c : cases) {
    // Both tables are emptied so that each round has exactly one referencing row.
    sql().execute(L"DELETE FROM PENDING");
    sql().execute(L"DELETE FROM RTPEND");
    sql().execute(c.insert, {kAlpha});
    EXPECT_FALSE(server().DeleteClient(db(), &alpha));
    // rfind with position 0 tests for a prefix, since an engine may append more text after the
    // constraint text.
    EXPECT_EQ(server().GetLastErrorText()->rfind(c.refusal, 0), 0u) << *server().GetLastErrorText();
    EXPECT_EQ(Count(L"SELECT COUNT(*) FROM CLIENTS"), 6);
  }
  EXPECT_TRUE(LoggedRows(sql()).empty());
}

TEST_P(ClientsTest, ARefusedDeletionChangesNothingAndLogsNothing) {
  sql().execute(L"INSERT INTO CLSWPKGS (CLMACADD, SWPKGNAM, TRANSID) VALUES (?, 'Office', 1)", {kAlpha});
  const std::wstring alpha = kAlpha;
  server().SetUser(L"anna");
  EXPECT_FALSE(server().DeleteClient(db(), &alpha));
  // The refusal comes before the history is touched, so Alpha's CLSWPKGS row is still there.
  EXPECT_EQ(*server().GetLastErrorText(), L"anna does not have the right to delete a client.");
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM CLIENTS"), 6);
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM CLSWPKGS"), 1);
  EXPECT_TRUE(LoggedRows(sql()).empty());

  EXPECT_FALSE(server().DeleteClient(db(), nullptr));
  EXPECT_EQ(*server().GetLastErrorText(), L"pstrMACAddr pointer is not initilaized.");
  server().SetUser(L"");
  EXPECT_FALSE(server().DeleteClient(db(), &alpha));
  EXPECT_EQ(*server().GetLastErrorText(), L"User name not known!");

  GrantRight(sql(), L"anna", L"DELCLNT");
  server().SetUser(L"anna");
  EXPECT_TRUE(server().DeleteClient(db(), &alpha));
  // Once the right is granted, the client's history row goes with it.
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM CLSWPKGS"), 0);
}

// A selection deleted at once: each client as DeleteClient would have
// deleted or refused it alone, one the database refuses among them.
TEST_P(ClientsTest, ABatchDeletesEachClientItMayAndTellsWhyNotForTheOthers) {
  sql().execute(L"INSERT INTO CLSWPKGS (CLMACADD, SWPKGNAM, TRANSID) VALUES (?, 'Office', 1), (?, 'Office', 1)",
                {kAlpha, std::wstring(L"0A0000000002")});
  sql().execute(L"INSERT INTO PENDING (CLMACADD, SWPKGNAM, STATUS) VALUES (?, 'Office', 'WAITING')", {kEcho});
  // A database rule refuses to delete client 0A0000000003, with the message "three stays".
  tolmira::testing::refuse_writes(sql(), engine(), L"keep_three", L"DELETE", L"CLIENTS", L"three stays",
                                  L"OLD.CLMACADD = '0A0000000003'");
  std::list<CLIENTDELETION> batch;
  // The batch covers Alpha (with history), Bravo written in lower case (with history), Echo
  // (pending update), client 3 (refused by the rule) and 0A00000000FF (no row at all).
  for (const wchar_t* mac : {kAlpha, L"0a0000000002", kEcho, L"0A0000000003", L"0A00000000FF"}) {
    batch.push_back({mac, FALSE, L""});
  }
  // The batch succeeds as a whole. Each client's outcome is left in DELETED and ERRTEXT.
  ASSERT_TRUE(server().DeleteClientBatch(db(), &batch)) << *server().GetLastErrorText();
  std::vector<std::wstring> outcomes;
  for (const CLIENTDELETION& client : batch) outcomes.push_back(client.DELETED ? L"deleted" : client.ERRTEXT);
  ASSERT_EQ(outcomes.size(), 5u);
  EXPECT_EQ(outcomes[0], L"deleted");
  EXPECT_EQ(outcomes[1], L"deleted");
  EXPECT_EQ(outcomes[2].rfind(L"DELETE statement conflicted with COLUMN REFERENCE constraint 'FK_PENDING_CLIENTS'", 0),
            0u);
  EXPECT_NE(outcomes[3].find(L"three stays"), std::wstring::npos) << tolmira::text::narrow(outcomes[3]);
  EXPECT_EQ(outcomes[4], L"deleted");
  // Six clients minus Alpha and Bravo leaves four. The missing client counts as deleted without
  // removing a row.
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM CLIENTS"), 4);
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM CLSWPKGS"), 0);
  std::vector<std::wstring> actions;
  for (const LoggedRow& row : LoggedRows(sql())) actions.push_back(row.action.value_or(L""));
  // Log rows are written only for deleted clients, in batch order. The missing one is named
  // "Deleted".
  EXPECT_EQ(actions, (std::vector<std::wstring>{L"Deleted client \"Alpha\"", L"Deleted client \"Bravo\"",
                                               L"Deleted client \"Deleted\""}));

  server().SetUser(L"anna");
  // Without the right, the whole batch is refused.
  EXPECT_FALSE(server().DeleteClientBatch(db(), &batch));
  EXPECT_EQ(*server().GetLastErrorText(), L"anna does not have the right to delete a client.");
  EXPECT_FALSE(server().DeleteClientBatch(db(), nullptr));
  EXPECT_EQ(*server().GetLastErrorText(), L"pstrMACAddr pointer is not initilaized.");
}

TEST_P(ClientsTest, AFailedDeleteRollsBackTheHistory) {
  sql().execute(L"INSERT INTO CLSWPKGS (CLMACADD, SWPKGNAM, TRANSID) VALUES (?, 'Office', 1)", {kAlpha});
  // Renaming CLIENTS makes the delete fail after the history step. The history row must still be
  // there afterwards.
  sql().execute(L"ALTER TABLE CLIENTS RENAME TO CLIENTS_MOVED");
  const std::wstring alpha = kAlpha;
  EXPECT_FALSE(server().DeleteClient(db(), &alpha));
  EXPECT_NE(*server().GetLastErrorText(), L"");
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM CLSWPKGS"), 1);
}

// A batch that the database fails as a whole, not one client's row, after
// the batch's history is deleted: nothing of the batch stands.
TEST_P(ClientsTest, ABatchTheDatabaseFailsAsAWholeKeepsEveryClientAndItsHistory) {
  sql().execute(L"INSERT INTO CLSWPKGS (CLMACADD, SWPKGNAM, TRANSID) VALUES (?, 'Office', 1), (?, 'Office', 1)",
                {kAlpha, std::wstring(L"0A0000000002")});
  // Every DELETE on CLIENTS now fails for the whole statement, not for a single row.
  tolmira::testing::fail_writes(sql(), engine(), L"lose_clients", L"DELETE", L"CLIENTS");
  std::list<CLIENTDELETION> batch;
  for (const wchar_t* mac : {kAlpha, L"0A0000000002", L"0A0000000003"}) batch.push_back({mac, FALSE, L""});
  EXPECT_FALSE(server().DeleteClientBatch(db(), &batch));
  // The text is upper-cased before the search, so the engine's letter case does not matter.
  EXPECT_NE(tolmira::text::to_upper(*server().GetLastErrorText()).find(L"NO_SUCH_TABLE"), std::wstring::npos)
      << tolmira::text::narrow(*server().GetLastErrorText());
  // A failure of the whole batch fills in no client's outcome.
  for (const CLIENTDELETION& client : batch) {
    EXPECT_FALSE(client.DELETED) << tolmira::text::narrow(client.CLMACADD);
    EXPECT_EQ(client.ERRTEXT, L"");
  }
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM CLIENTS"), 6);
  // Both history rows deleted earlier in the batch are back.
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM CLSWPKGS"), 2);
  EXPECT_TRUE(LoggedRows(sql()).empty());
}

// Instantiates the parameterized tests of ClientsTest through the project's suite macro.
TOLMIRA_DB_TEST_SUITE(ClientsTest);

}  // namespace
}  // namespace gorvantrel::testing
