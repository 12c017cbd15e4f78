// A client's CLIENTS row read and written through client records, its
// package history and its boot.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/odbc/statement/statement.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/format.h"
#include "platform/text/text.h"
#include "services/dbif/operations/DBManager.h"
#include "testing/db/refused_writes.h"
#include "testing/db/vosk_db_test.h"

using tolmira::text::copy_bounded;

namespace {

// Default client MAC for Client and Column: twelve uppercase hexadecimal digits, the form
// DB_SetClientInfo stores.
constexpr const wchar_t* kMac = L"00A0B1C2D3E4";

// Builds a record with every text field and several numbers filled, so a write then read can be
// checked field by field. Tests overwrite single fields of the copy it returns.
tag_CLIENTINFO Client(const wchar_t* mac = kMac) {
  tag_CLIENTINFO info;
  copy_bounded(info.CLMACADD, mac);
  copy_bounded(info.CLNAME, L"Front desk");
  copy_bounded(info.IPADDR, L"10.1.2.3");
  copy_bounded(info.OSLICNAM, L"License name");
  copy_bounded(info.OSLICORG, L"License org");
  copy_bounded(info.GROUP1, L"Sales");
  copy_bounded(info.SUBNET, L"10.1.2.255");
  copy_bounded(info.MGMTTYPE, L"Agent");
  copy_bounded(info.DHCP, L"Yes");
  info.FLASHSZ = 64;
  info.MEM = 128;
  info.CLIENTID = 7;
  info.DNS = 1;
  return info;
}

// Current time in whole seconds, used to bracket the times the service writes.
DBTIME Now() { return tolmira::time::DateTime::now().to_time_t(); }

}  // namespace

class ClientRecordTest : public VoskDbTest {
 protected:
  // Reads one column of a client's CLIENTS row as text. A missing row gives "<no row>", which
  // keeps it apart from a NULL column; get_text reports a NULL column as nullopt.
  std::optional<std::wstring> Column(const wchar_t* column, const wchar_t* mac = kMac) {
    tolmira::odbc::Statement select(db(), std::wstring(L"SELECT ") + column + L" FROM CLIENTS WHERE CLMACADD = ?");
    select.execute({SqlValue(mac)});
    if (!select.fetch()) return std::wstring(L"<no row>");
    return select.get_text(1);
  }
  // Gives kNoDate both when the row is missing and when LASTDATETIME is NULL.
  DBTIME LastDateTime() {
    tolmira::odbc::Statement select(db(), L"SELECT LASTDATETIME FROM CLIENTS WHERE CLMACADD = ?");
    select.execute({SqlValue(kMac)});
    if (!select.fetch()) return kNoDate;
    const auto when = select.get_timestamp(1);
    return when ? DateFromTimestamp(*when) : kNoDate;
  }
};

TEST_P(ClientRecordTest, ANewClientIsInsertedAndReadBackFieldByField) {
  const long handle = OpenHandle();
  tag_CLIENTINFO written = Client();
  // Taken before the write, so LASTDATETIME must fall between this and the time after the read.
  const DBTIME before = Now();
  ASSERT_EQ(DB_SetClientInfo(handle, &written, 1), 1) << DB_GetLastError();

  tag_CLIENTINFO read;
  ASSERT_EQ(DB_GetClientInfo(handle, kMac, &read), 1) << DB_GetLastError();
  EXPECT_EQ(std::wstring(read.CLNAME), L"Front desk");
  EXPECT_EQ(std::wstring(read.OSLICNAM), L"License name");
  EXPECT_EQ(std::wstring(read.OSLICORG), L"License org");
  EXPECT_EQ(std::wstring(read.GROUP1), L"Sales");
  EXPECT_EQ(std::wstring(read.DHCP), L"Yes");
  EXPECT_EQ(read.FLASHSZ, 64);
  EXPECT_EQ(read.MEM, 128);
  EXPECT_EQ(read.CLIENTID, 7);
  EXPECT_EQ(read.DNS, 1);
  // Client never sets WINS, and it reads back as 0.
  EXPECT_EQ(read.WINS, 0);
  EXPECT_GE(read.LASTDATETIME, before);
  EXPECT_LE(read.LASTDATETIME, Now());
  // The insert leaves IPTYPE NULL.
  EXPECT_EQ(Column(L"IPTYPE"), std::nullopt);

  // An unknown MAC returns 0, not -1, and the message names the MAC.
  EXPECT_EQ(DB_GetClientInfo(handle, L"0000000000FF", &read), 0);
  EXPECT_EQ(std::wstring(DB_GetLastError()), L"0000000000FF is not found in client table");
}

TEST_P(ClientRecordTest, WithoutTheGroupFlagTheGroupsStayAsTheyAre) {
  const long handle = OpenHandle();
  tag_CLIENTINFO info = Client();
  // Even on insert, flag 0 keeps Client's "Sales" out of GROUP1.
  ASSERT_EQ(DB_SetClientInfo(handle, &info, 0), 1) << DB_GetLastError();
  EXPECT_EQ(Column(L"GROUP1"), std::nullopt);

  db().execute(L"UPDATE CLIENTS SET GROUP1 = 'Console group', GROUP6 = 'Six'");
  // Zero-initialized, so every field but the MAC and name is empty or 0.
  tag_CLIENTINFO changed{};
  copy_bounded(changed.CLMACADD, kMac);
  copy_bounded(changed.CLNAME, L"Desk, O'Brien");
  copy_bounded(changed.GROUP1, L"Ignored");
  ASSERT_EQ(DB_SetClientInfo(handle, &changed, 0), 1) << DB_GetLastError();
  // The apostrophe is dropped from the stored name.
  EXPECT_EQ(Column(L"CLNAME"), L"Desk, OBrien");
  EXPECT_EQ(Column(L"GROUP1"), L"Console group");
  EXPECT_EQ(Column(L"GROUP6"), L"Six");
  // A sparse record still overwrites the other columns: empty text becomes NULL and a zero number
  // is stored as 0.
  EXPECT_EQ(Column(L"IPADDR"), std::nullopt);
  EXPECT_EQ(Column(L"DHCP"), std::nullopt);
  EXPECT_EQ(Column(L"FLASHSZ"), L"0");

  // With flag 1 the group columns come from the record: GROUP1 takes "Ignored" and the empty
  // GROUP6 becomes NULL.
  ASSERT_EQ(DB_SetClientInfo(handle, &changed, 1), 1) << DB_GetLastError();
  EXPECT_EQ(Column(L"GROUP1"), L"Ignored");
  EXPECT_EQ(Column(L"GROUP6"), std::nullopt);
  // All three writes hit the same row, keyed by MAC.
  EXPECT_EQ(db().query_int64(L"SELECT COUNT(*) FROM CLIENTS"), 1);
}

TEST_P(ClientRecordTest, TwoWritesInOneSecondGiveTheSameLastTime) {
  const long handle = OpenHandle();
  tag_CLIENTINFO info = Client();
  // Repeated until both writes fell within one second of the clock.
  for (int attempt = 0; attempt < 5; ++attempt) {
    const DBTIME before = Now();
    ASSERT_EQ(DB_SetClientInfo(handle, &info, 0), 1) << DB_GetLastError();
    const DBTIME first = LastDateTime();
    ASSERT_EQ(DB_SetClientInfo(handle, &info, 0), 1) << DB_GetLastError();
    // LASTDATETIME is kept in whole seconds. When no second boundary passed during the two writes,
    // both must store exactly `before`; otherwise the attempt is repeated.
    if (Now() != before) continue;
    EXPECT_EQ(first, before);
    EXPECT_EQ(LastDateTime(), before);
    return;
  }
  FAIL() << "no two writes fell within one second";
}

TEST_P(ClientRecordTest, AMacThatIsNotTwelveHexadecimalDigitsIsRefused) {
  const long handle = OpenHandle();
  const struct {
    const wchar_t* mac;
    // For written cases, stored is the form the MAC is expected to take in CLIENTS.
    const wchar_t* error;  // null: written
    const wchar_t* stored;
  } cases[] = {
      {L"", L"Client Mac address can not be empty.", nullptr},
      {L"''", L"Client Mac address can not be empty.", nullptr},
      {L"00A0B1C2D3", L"Client Mac address must be 12 hexadecimal digits.", nullptr},
      {L"00A0B1C2D3G4", L"Client Mac address must be 12 hexadecimal digits.", nullptr},
      {L"00:A0:B1:C2:", L"Client Mac address must be 12 hexadecimal digits.", nullptr},
      {L"00a0b1c2d3e4", nullptr, L"00A0B1C2D3E4"},
      {L"00A0B1C2D3'E", L"Client Mac address must be 12 hexadecimal digits.", nullptr},
  };
  for (const auto& c : cases) {
    tag_CLIENTINFO info = Client(c.mac);
    if (c.error != nullptr) {
      EXPECT_EQ(DB_SetClientInfo(handle, &info, 0), 0) << c.mac;
      EXPECT_EQ(std::wstring(DB_GetLastError()), c.error) << c.mac;
    } else {
      EXPECT_EQ(DB_SetClientInfo(handle, &info, 0), 1) << c.mac << DB_GetLastError();
      // Looked up by the uppercase stored form, not by the lowercase input.
      EXPECT_EQ(Column(L"CLMACADD", c.stored), c.stored);
    }
  }
  tag_CLIENTINFO unterminated = Client();
  // Fills every element, leaving no terminating null. The write is refused with the digit-count
  // message.
  std::fill(std::begin(unterminated.CLMACADD), std::end(unterminated.CLMACADD), L'A');
  EXPECT_EQ(DB_SetClientInfo(handle, &unterminated, 0), 0);
  EXPECT_EQ(std::wstring(DB_GetLastError()), L"Client Mac address must be 12 hexadecimal digits.");
  // Only the lowercase case was stored.
  EXPECT_EQ(db().query_int64(L"SELECT COUNT(*) FROM CLIENTS"), 1);
  // A null record returns 0 with its own message.
  EXPECT_EQ(DB_SetClientInfo(handle, nullptr, 0), 0);
  EXPECT_EQ(std::wstring(DB_GetLastError()), L"ClientInfo pointer is not initilaized.");
}

// The new clients of a discovery pass, written together (more than one
// transaction's worth): a MAC that is no MAC and a row the database refuses
// are refused on their own, a client the database knows is updated and the
// others are inserted.
TEST_P(ClientRecordTest, AListIsWrittenTogetherAndRefusesOnlyItsOwnBadClients) {
  const long handle = OpenHandle();
  // Row 9 of the list below has this MAC, so that row updates this client.
  tag_CLIENTINFO known = Client(L"0E0000000009");
  ASSERT_EQ(DB_SetClientInfo(handle, &known, 0), 1) << DB_GetLastError();
  // Makes the database refuse any CLIENTS insert whose CLNAME is 'Refused', with "not this one" in
  // the error.
  tolmira::testing::refuse_writes(db(), engine(), L"refuse_client", L"INSERT", L"CLIENTS", L"not this one",
                                  L"NEW.CLNAME = 'Refused'");
  std::vector<tag_CLIENTINFO> found;
  for (int row = 0; row < 300; ++row) {
    // For row 7 this gives "0E0000000007": twelve characters.
    found.push_back(Client(tolmira::text::format(L"0E00%08X", row).c_str()));
    copy_bounded(found.back().CLNAME, std::wstring_view(row == 7 ? L"Refused" : L"Found"));
  }
  // Row 5 gets a non-hexadecimal digit.
  copy_bounded(found[5].CLMACADD, L"0E000000000G");
  std::vector<std::wstring> refusals;
  // Returns 1 although two clients are refused. refusals gets one entry per input, in input order,
  // empty for a client that was written.
  ASSERT_EQ(DB_SetClientInfoList(handle, found, 1, refusals), 1) << DB_GetLastError();
  ASSERT_EQ(refusals.size(), 300u);
  for (int row = 0; row < 300; ++row) {
    if (row == 5) {
      EXPECT_EQ(refusals[5], L"Client Mac address must be 12 hexadecimal digits.");
    } else if (row == 7) {
      EXPECT_NE(refusals[7].find(L"not this one"), std::wstring::npos) << tolmira::text::narrow(refusals[7]);
    } else {
      EXPECT_EQ(refusals[static_cast<std::size_t>(row)], L"") << row;
    }
  }
  // 1 row before, plus 300 inputs, minus row 9 (an update), minus rows 5 and 7 (refused), gives 1
  // + 297 = 298.
  EXPECT_EQ(db().query_int64(L"SELECT COUNT(*) FROM CLIENTS"), 298);
  EXPECT_EQ(Column(L"CLNAME", L"0E0000000009"), L"Found");
  EXPECT_EQ(Column(L"CLNAME", L"0E0000000007"), L"<no row>");
}

TEST_P(ClientRecordTest, ThePackageHistoryIsListedByNameAndCleared) {
  const long handle = OpenHandle();
  const DBTIME sent = tolmira::time::DateTime(2024, 5, 6, 7, 8, 9).to_time_t();
  // Zeta is added before Alpha, yet Alpha comes back first, so the list is ordered by name.
  for (const wchar_t* name : {L"Zeta", L"Alpha"}) {
    tag_CLIENTSWPKGS entry;
    copy_bounded(entry.CLMACADD, kMac);
    copy_bounded(entry.SWPKGNAM, name);
    entry.TRANSID = 5;
    // Only Alpha gets a send time; Zeta shows that kNoDate comes back unchanged.
    entry.SENDTIME = name[0] == L'A' ? sent : kNoDate;
    ASSERT_EQ(DB_AddClientSWPkgs(handle, &entry), 1) << DB_GetLastError();
  }
  // Filled with a singly linked chain through pNext. The caller deletes each node.
  tag_CLIENTSWPKGS* list = nullptr;
  ASSERT_EQ(DB_GetClientSWPkgs(handle, kMac, &list), 1) << DB_GetLastError();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(std::wstring(list->SWPKGNAM), L"Alpha");
  EXPECT_EQ(list->SENDTIME, sent);
  EXPECT_EQ(list->TRANSID, 5);
  ASSERT_NE(list->pNext, nullptr);
  EXPECT_EQ(std::wstring(list->pNext->SWPKGNAM), L"Zeta");
  EXPECT_EQ(list->pNext->SENDTIME, kNoDate);
  EXPECT_EQ(list->pNext->pNext, nullptr);
  delete list->pNext;
  delete list;

  // An empty MAC returns 0 with its own message.
  EXPECT_EQ(DB_ClearHistory(handle, L""), 0);
  EXPECT_EQ(std::wstring(DB_GetLastError()), L"Empty MAC Address buffer passed.");
  ASSERT_EQ(DB_ClearHistory(handle, kMac), 1);
  // Set to a non-null value so the call below can be seen writing nullptr for an empty history.
  // The call still returns 1.
  list = reinterpret_cast<tag_CLIENTSWPKGS*>(this);
  ASSERT_EQ(DB_GetClientSWPkgs(handle, kMac, &list), 1);
  EXPECT_EQ(list, nullptr);
}

TEST_P(ClientRecordTest, ABootSchedulesOnlyTheWaitingLoginUpdates) {
  const long handle = OpenHandle();
  const struct {
    const wchar_t* mac;
    const wchar_t* package;
    const wchar_t* type;
    const wchar_t* status;
    const wchar_t* typeAfter;
  } rows[] = {
      {kMac, L"Waiting", L"LOGIN", L"PENDING", L"SCHEDULED"},
      {kMac, L"Failed", L"LOGIN", L"ERROR", L"LOGIN"},
      {kMac, L"Demand", L"DEMAND", L"PENDING", L"DEMAND"},
      {L"0000000000FF", L"Other", L"LOGIN", L"PENDING", L"LOGIN"},
  };
  for (const auto& row : rows) {
    InsertRow(L"PENDING", {{L"CLMACADD", row.mac}, {L"SWPKGNAM", row.package}, {L"UPDTYPE", row.type},
                           {L"STATUS", row.status}});
  }
  const DBTIME before = Now();
  // Its return value is not checked; only the PENDING rows are.
  DB_ClientBoot(handle, kMac);
  // Only the client's LOGIN row in PENDING becomes SCHEDULED. The failed LOGIN, the DEMAND row and
  // another client's LOGIN keep their type and a NULL SCHDATETIME.
  for (const auto& row : rows) {
    tolmira::odbc::Statement select(db(), L"SELECT UPDTYPE, SCHDATETIME FROM PENDING WHERE CLMACADD = ? AND SWPKGNAM = ?");
    select.execute({SqlValue(row.mac), SqlValue(row.package)});
    ASSERT_TRUE(select.fetch());
    EXPECT_EQ(select.get_text(1), row.typeAfter) << row.package;
    const auto scheduled = select.get_timestamp(2);
    if (std::wstring(row.typeAfter) == L"SCHEDULED") {
      ASSERT_TRUE(scheduled.has_value());
      // A scheduled row is due 120 seconds after the boot, checked against times taken before and
      // after it.
      EXPECT_GE(DateFromTimestamp(*scheduled), before + 120);
      EXPECT_LE(DateFromTimestamp(*scheduled), Now() + 120);
    } else {
      EXPECT_FALSE(scheduled.has_value()) << row.package;
    }
  }
}

TOLMIRA_DB_TEST_SUITE(ClientRecordTest);
