// Real-time commands: queuing and withdrawing RTPEND rows, on both engines.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dbserver/operations/AuditRow.h"
#include "dbserver/tests/support/audit_rows.h"
#include "dbserver/tests/support/gorvantrel_test.h"
#include "platform/odbc/statement/statement.h"

namespace gorvantrel::testing {
namespace {

namespace odbc = tolmira::odbc;

// A twelve-hex-digit terminal address without separators, used as the key of queued commands.
constexpr const wchar_t* kMac = L"00A0B0C0D0E0";

using Cells = std::vector<std::optional<std::wstring>>;

// Fills COMMANDINFO in field order: address, action, then ARG1 to ARG3; omitted arguments stay
// empty, which AddCommand stores as NULL.
COMMANDINFO Command(std::wstring mac, std::wstring action, std::wstring arg1 = {}, std::wstring arg2 = {},
                    std::wstring arg3 = {}) {
  return {std::move(mac), std::move(action), std::move(arg1), std::move(arg2), std::move(arg3)};
}

class CommandTest : public GorvantrelTest {
 protected:
  void SetUp() override {
    GorvantrelTest::SetUp();
    // Audit rows record this user, as the discovery test checks.
    server().SetUser(L"anna");
  }

  // CLMACADD, ACTION, ARG1, ARG2 and ARG3 of every RTPEND row, oldest first.
  std::vector<Cells> Queued() {
    odbc::Statement rows(sql(), L"SELECT CLMACADD, ACTION, ARG1, ARG2, ARG3 FROM RTPEND ORDER BY RTPENDID");
    rows.execute();
    std::vector<Cells> queued;
    while (rows.fetch()) {
      // Columns are numbered from 1, and a NULL cell comes back as nullopt, so empty fields can be
      // told apart from empty text.
      queued.push_back({rows.get_text(1), rows.get_text(2), rows.get_text(3), rows.get_text(4), rows.get_text(5)});
    }
    return queued;
  }

  BOOL Add(const COMMANDINFO& command) { return server().AddCommand(db(), &command); }
};

TEST_P(CommandTest, EachFieldGoesToItsColumnAndEmptyFieldsAreNull) {
  ASSERT_TRUE(Add(Command(kMac, L"Reboot"))) << LastError();
  ASSERT_TRUE(Add(Command(kMac, L"WakeOnLAN", L"one", L"two", L"three")));
  ASSERT_TRUE(Add(Command(L"", L"RefreshSubnets")));
  // An empty address and empty arguments arrive as NULL cells, not as empty strings.
  EXPECT_EQ(Queued(), (std::vector<Cells>{{kMac, L"Reboot", std::nullopt, std::nullopt, std::nullopt},
                                          {kMac, L"WakeOnLAN", L"one", L"two", L"three"},
                                          {std::nullopt, L"RefreshSubnets", std::nullopt, std::nullopt, std::nullopt}}));
  EXPECT_TRUE(LoggedActions(sql()).empty());
  EXPECT_FALSE(server().AddCommand(db(), nullptr));
  EXPECT_EQ(LastError(), L"Invalid pointer passed.");
}

// All four commands are queued, but only the first and third are audited: the lowercase word is
// not the discovery command, and switching the category off stops the last one.
TEST_P(CommandTest, OnlyTheExactDiscoveryWordIsAuditedWhileItsCategoryIsOn) {
  ASSERT_TRUE(Add(Command(L"", L"DiscoverClients", L"1")));
  ASSERT_TRUE(Add(Command(L"", L"discoverclients", L"1")));
  ASSERT_TRUE(Add(Command(L"", L"DiscoverClients", L"0")));
  SetLogOption(sql(), kLogClntDisc, false);
  ASSERT_TRUE(Add(Command(L"", L"DiscoverClients", L"1")));
  EXPECT_EQ(Queued().size(), 4u);
  const std::vector<LoggedRow> logged = LoggedRows(sql());
  ASSERT_EQ(logged.size(), 2u);
  // Named as the console's commands: new terminals only, or every one.
  EXPECT_EQ(logged[1].action, L"Find All Clients");
  EXPECT_EQ(logged[0].action, L"Find New Clients");
  EXPECT_EQ(logged[0].user, L"anna");
  EXPECT_EQ(logged[0].mac, std::nullopt);
  EXPECT_EQ(logged[0].errorCode, 0);
}

TEST_P(CommandTest, AScriptMustLieOnTheMasterShare) {
  // A fresh database's MASTER has no share yet.
  EXPECT_FALSE(Add(Command(kMac, L"\\\\srv\\tolmira\\x.scr")));
  sql().execute(L"UPDATE SWREPS SET SWREPPATH = '\\\\srv\\tolmira' WHERE SWREPNAME = 'MASTER'");
  struct Case {
    const wchar_t* action;
    bool queued;
  };
  // Matching ignores case and accepts both slash kinds, but refuses any .. step, a name that
  // merely begins with the share's, the bare share, control characters, local paths and unknown
  // words.
  const Case cases[] = {
      {L"\\\\srv\\tolmira\\scripts\\x.scr", true},
      {L"\\\\SRV\\Tolmira\\x.scr", true},
      {L"\\\\srv\\tolmira/sub/x.scr", true},
      {L"\\\\srv\\tolmira\\..\\etc\\x.scr", false},
      {L"\\\\srv\\tolmira\\a\\..\\..\\x.scr", false},
      {L"\\\\srv\\tolmira/../x.scr", false},
      {L"\\\\srv\\tolmiraX\\x.scr", false},
      {L"\\\\srv\\other\\x.scr", false},
      {L"\\\\srv\\tolmira\\", false},
      {L"\\\\srv\\tolmira\\a\r\nb.scr", false},
      {L"C:\\x.scr", false},
      {L"/etc/passwd", false},
      {L"Shutdown", false},
      {L"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::wstring(c.action)));
    // Emptied each round so the count below reflects only this case.
    sql().execute(L"DELETE FROM RTPEND");
    EXPECT_EQ(Add(Command(kMac, c.action)), c.queued ? TRUE : FALSE);
    EXPECT_EQ(Queued().size(), c.queued ? 1u : 0u);
    if (!c.queued) {
      EXPECT_EQ(LastError(), L"\"" + std::wstring(c.action) +
                                 L"\" is neither a real-time command nor a script on the MASTER repository share");
    }
  }
}

TEST_P(CommandTest, DeleteTrimsTheKeyAndRemovesOneMatchingRow) {
  ASSERT_TRUE(Add(Command(kMac, L"Reboot", L"first")));
  ASSERT_TRUE(Add(Command(kMac, L"Reboot", L"second")));
  ASSERT_TRUE(Add(Command(kMac, L"WakeOnLAN")));
  // Spaces and tabs around the key are trimmed and written back into the struct; ARG1 plays no
  // part in matching, and only one of the two Reboot rows goes.
  COMMANDINFO command = Command(std::wstring(L" ") + kMac + L" ", L"\tReboot ", L"ignored");
  ASSERT_TRUE(server().DeleteCommand(db(), &command)) << LastError();
  EXPECT_EQ(command.CLMACADD, kMac);
  EXPECT_EQ(command.ACTION, L"Reboot");
  std::vector<Cells> queued = Queued();
  ASSERT_EQ(queued.size(), 2u);
  EXPECT_EQ(queued[0][1], L"Reboot");
  EXPECT_EQ(queued[1][1], L"WakeOnLAN");

  // This removes the remaining Reboot; the next call finds no row and returns FALSE without
  // replacing the stored error text.
  ASSERT_TRUE(server().DeleteCommand(db(), &command));
  // Taken by the services already: FALSE, and the earlier text stays.
  server().SetLastErrorText(L"earlier");
  EXPECT_FALSE(server().DeleteCommand(db(), &command));
  EXPECT_EQ(LastError(), L"earlier");
  EXPECT_EQ(Queued().size(), 1u);
}

TEST_P(CommandTest, DeleteRefusesAMissingOrEmptyKey) {
  EXPECT_FALSE(server().DeleteCommand(db(), nullptr));
  EXPECT_EQ(LastError(), L"COMMANDINFO pointer is not initialized");
  // The key is trimmed before the check, which leaves the blank field empty in the struct.
  for (COMMANDINFO command : {Command(L" ", L"Reboot"), Command(kMac, L"\t")}) {
    EXPECT_FALSE(server().DeleteCommand(db(), &command));
    EXPECT_EQ(LastError(), L"MAC Address and Action are required when delete a real time command");
    EXPECT_TRUE(command.CLMACADD.empty() || command.ACTION.empty());
  }
}

}  // namespace

TOLMIRA_DB_TEST_SUITE(CommandTest);

}  // namespace gorvantrel::testing
