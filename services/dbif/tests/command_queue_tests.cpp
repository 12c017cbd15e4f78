// The real-time command queue: taking commands in order, a delete that
// fails, and queuing with the discovery audit row.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/bounded_copy.h"
#include "services/dbif/operations/DBManager.h"
#include "testing/db/refused_writes.h"
#include "testing/db/vosk_db_test.h"

namespace {

// Builds a queued command with a MAC, an action and an optional first argument; the rest of the
// record is left as the type leaves it.
tag_RTPENDINFO Command(const wchar_t* mac, const wchar_t* action, const wchar_t* arg1 = L"") {
  tag_RTPENDINFO command;
  tolmira::text::copy_bounded(command.CLMACADD, mac);
  tolmira::text::copy_bounded(command.ACTION, action);
  tolmira::text::copy_bounded(command.ARG1, arg1);
  return command;
}

}  // namespace

class CommandQueueTest : public VoskDbTest {
 protected:
  // Makes every delete from RTPEND fail.
  void RefuseDeletes() {
    // The error text "kept" is searched for in DB_GetLastError below.
    tolmira::testing::refuse_writes(db(), engine(), L"KEEPCOMMANDS", L"DELETE", L"RTPEND", L"kept");
  }

  // Gives -1 when the query yields no value, so a failed query never matches an expected count.
  std::int64_t Count(const wchar_t* sql) { return db().query_int64(sql).value_or(-1); }
};

TEST_P(CommandQueueTest, CommandsAreTakenOldestFirstAndDeleted) {
  const long handle = OpenHandle();
  tag_RTPENDINFO first = Command(L"00A0B1C2D3E4", L"GetClientInfo", L"O'Neil");
  tag_RTPENDINFO second = Command(L"", L"DiscoverClients");
  ASSERT_EQ(DB_SetCommand(handle, &first), 1) << DB_GetLastError();
  ASSERT_EQ(DB_SetCommand(handle, &second), 1) << DB_GetLastError();
  // The empty MAC and empty argument of the second command are stored as NULL.
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM RTPEND WHERE CLMACADD IS NULL AND ARG1 IS NULL"), 1);

  tag_RTPENDINFO taken;
  // The first command queued comes back first, and its row is deleted as it is taken.
  ASSERT_EQ(DB_GetCommand(handle, &taken), 1) << DB_GetLastError();
  EXPECT_EQ(std::wstring(taken.CLMACADD), L"00A0B1C2D3E4");
  EXPECT_EQ(std::wstring(taken.ACTION), L"GetClientInfo");
  // The apostrophe is dropped when the command is queued.
  EXPECT_EQ(std::wstring(taken.ARG1), L"ONeil");
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM RTPEND"), 1);

  ASSERT_EQ(DB_GetCommand(handle, &taken), 1) << DB_GetLastError();
  EXPECT_EQ(std::wstring(taken.CLMACADD), L"");
  EXPECT_EQ(std::wstring(taken.ACTION), L"DiscoverClients");

  // An empty queue returns 0 with a message; a null record returns -1.
  EXPECT_EQ(DB_GetCommand(handle, &taken), 0);
  EXPECT_EQ(std::wstring(DB_GetLastError()), L"No record is found in rtpend table.");
  EXPECT_EQ(DB_GetCommand(handle, nullptr), -1);
}

TEST_P(CommandQueueTest, ACommandWhoseDeleteFailsComesAgain) {
  const long handle = OpenHandle();
  tag_RTPENDINFO queued = Command(L"00A0B1C2D3E4", L"Reboot");
  ASSERT_EQ(DB_SetCommand(handle, &queued), 1);
  RefuseDeletes();
  // Each call fills the record but returns 0 with the refusal text, and the row stays, so the same
  // command comes back on the next call.
  for (int call = 0; call < 2; ++call) {
    tag_RTPENDINFO taken;
    EXPECT_EQ(DB_GetCommand(handle, &taken), 0);
    EXPECT_NE(std::wstring(DB_GetLastError()).find(L"kept"), std::wstring::npos) << DB_GetLastError();
    EXPECT_EQ(std::wstring(taken.ACTION), L"Reboot");
  }
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM RTPEND"), 1);
}

TEST_P(CommandQueueTest, AQueuedDiscoveryIsAuditedWhenTheLogOptionsAskForIt) {
  const long handle = OpenHandle();
  // The action matches whatever its case. Argument "1" is audited as "Find New Clients", with a
  // NULL MAC in the LOG row.
  tag_RTPENDINFO discovery = Command(L"", L"discoverclients", L"1");
  ASSERT_EQ(DB_SetCommand(handle, &discovery), 1);
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM LOG WHERE ACTION = 'Find New Clients' AND CLMACADD IS NULL"), 1);
  // Every terminal looked for: named as the console's command.
  tag_RTPENDINFO all = Command(L"", L"DiscoverClients", L"0");
  ASSERT_EQ(DB_SetCommand(handle, &all), 1);
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM LOG WHERE ACTION = 'Find All Clients' AND CLMACADD IS NULL"), 1);
  db().execute(L"DELETE FROM LOG");

  // Queued while CLNTDISC is still on, yet it leaves no LOG row, because it is not a discovery.
  tag_RTPENDINFO other = Command(L"00A0B1C2D3E4", L"GetClientInfo");
  ASSERT_EQ(DB_SetCommand(handle, &other), 1);
  db().execute(L"UPDATE LOGOPTIONS SET CLNTDISC = 0");
  // With CLNTDISC at 0 the discovery is queued but not audited.
  ASSERT_EQ(DB_SetCommand(handle, &discovery), 1);
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM LOG"), 0);
  // Two discoveries, the all-clients discovery and the GetClientInfo command are all still queued.
  EXPECT_EQ(Count(L"SELECT COUNT(*) FROM RTPEND"), 4);
}

TOLMIRA_DB_TEST_SUITE(CommandQueueTest);
