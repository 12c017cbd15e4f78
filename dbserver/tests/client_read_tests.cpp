/*
 * Checks that GetClientInfo reads a CLIENTS row into a CLIENTINFO. It looks the row up by MAC
 * without regard to letter case and fills every field except the three licence fields. NULL texts
 * come back empty. A client with no row still gives success: its MAC is cleared, its name is set
 * to "Deleted" and its other fields stay as they were. A closed connection or a null MAC pointer
 * gives failure with an error text. Each test uses the server, db() and sql() accessors of the
 * fixture.
 */
#include <gtest/gtest.h>

#include <string>

#include "dbserver/tests/support/gorvantrel_test.h"

namespace gorvantrel::testing {
namespace {

class ClientReadTest : public GorvantrelTest {};

TEST_P(ClientReadTest, AClientRowFillsEveryFieldButTheLicence) {
  sql().execute(
      L"INSERT INTO CLIENTS (CLMACADD, CLNAME, IPADDR, IPTYPE, OS, IMAGE, OSLICKEY, OSLICORG, OSLICNAM, FLASHSZ, "
      L"FLASHMFG, MEM, GROUP1, GROUP2, GROUP3, GROUP4, GROUP5, GROUP6, ICAVERSION, RDPVERSION, AGENTVERSION, "
      L"TASKBARVERSION, IPSTACKVERSION, SUBNET, PLATFORM, SERIALNUM, LOCATION, CONTACT, CUSTOM1, CUSTOM2, CUSTOM3, "
      L"CLIENTID, MGMTTYPE, SUBNETMASK, GATEWAY, NTWRKSPEED, DEFDOMAIN, DNS, DNS1, DNS2, WINS, WINS1, WINS2, "
      L"VERSION, MODDATE) VALUES ('00A0B0C0D0E0', 'Empfang', '10.0.0.7', 'DHCP', 'XP', 'img', 'key', 'org', 'nam', "
      L"64, 'maker', 128, 'North', 'Sales', 'Floor2', 'g4', 'g5', 'g6', 'ica', 'rdp', 'agent', 'bar', 'stack', "
      L"'10.0.0.0', 'plat', 'serial', 'Hall', 'Eve', 'c1', NULL, 'c3', 7, 'MGT', '255.0.0.0', '10.0.0.1', 'auto', "
      L"'corp', 1, '1.1.1.1', '2.2.2.2', 0, '3.3.3.3', '4.4.4.4', '5.1', '2024-01-02')");
  // Values set beforehand show which fields are overwritten: OSLICKEY survives, while CUSTOM2 is
  // replaced by the NULL in its column.
  CLIENTINFO client;
  client.OSLICKEY = L"mine";
  client.CUSTOM2 = L"overwritten";
  // The MAC is given in lower case while the row holds it in upper case, yet the row is found.
  const std::wstring mac = L"00a0b0c0d0e0";
  ASSERT_TRUE(server().GetClientInfo(db(), &mac, &client));

  EXPECT_EQ(client.CLMACADD, L"00A0B0C0D0E0");
  EXPECT_EQ(client.CLNAME, L"Empfang");
  EXPECT_EQ(client.FLASHSZ, 64);
  EXPECT_EQ(client.MEM, 128);
  EXPECT_EQ(client.CLIENTID, 7);
  // The DNS column holds 1 and WINS holds 0, and they read back as TRUE and FALSE.
  EXPECT_EQ(client.DNS, TRUE);
  EXPECT_EQ(client.WINS, FALSE);
  EXPECT_EQ(client.IPADDR, L"10.0.0.7");
  EXPECT_EQ(client.IPTYPE, L"DHCP");
  EXPECT_EQ(client.OS, L"XP");
  EXPECT_EQ(client.IMAGE, L"img");
  EXPECT_EQ(client.FLASHMFG, L"maker");
  EXPECT_EQ(client.GROUP, (std::array<std::wstring, 6>{L"North", L"Sales", L"Floor2", L"g4", L"g5", L"g6"}));
  EXPECT_EQ(client.ICAVERSION + client.RDPVERSION + client.AGENTVERSION + client.TASKBARVERSION + client.IPSTACKVERSION,
            L"icardpagentbarstack");
  EXPECT_EQ(client.SUBNET, L"10.0.0.0");
  EXPECT_EQ(client.PLATFORM, L"plat");
  EXPECT_EQ(client.SERIALNUM, L"serial");
  EXPECT_EQ(client.LOCATION, L"Hall");
  EXPECT_EQ(client.CONTACT, L"Eve");
  EXPECT_EQ(client.CUSTOM1, L"c1");
  EXPECT_EQ(client.CUSTOM2, L"");  // NULL reads as an empty text
  EXPECT_EQ(client.CUSTOM3, L"c3");
  EXPECT_EQ(client.MGMTTYPE, L"MGT");
  EXPECT_EQ(client.SUBNETMASK, L"255.0.0.0");
  EXPECT_EQ(client.GATEWAY, L"10.0.0.1");
  EXPECT_EQ(client.NTWRKSPEED, L"auto");
  EXPECT_EQ(client.DEFDOMAIN, L"corp");
  EXPECT_EQ(client.DNS1 + L" " + client.DNS2 + L" " + client.WINS1 + L" " + client.WINS2,
            L"1.1.1.1 2.2.2.2 3.3.3.3 4.4.4.4");
  EXPECT_EQ(client.VERSION, L"5.1");
  EXPECT_EQ(client.MODDATE, L"2024-01-02");
  // The licence fields are left as they were.
  EXPECT_EQ(client.OSLICKEY, L"mine");
  EXPECT_EQ(client.OSLICORG, L"");
  EXPECT_EQ(client.OSLICNAM, L"");
}

TEST_P(ClientReadTest, AClientThatIsGoneReadsAsDeleted) {
  CLIENTINFO client;
  client.CLMACADD = L"00A0B0C0D0E0";
  client.CLNAME = L"old";
  client.IPADDR = L"10.0.0.7";
  client.FLASHSZ = 64;
  // The second MAC is quote-laden text. It matches no row, just like the missing client, so it is
  // compared as a value.
  for (const std::wstring mac : {L"00A0B0C0D0E0", L"x' OR '1'='1"}) {
    ASSERT_TRUE(server().GetClientInfo(db(), &mac, &client));
    EXPECT_EQ(client.CLMACADD, L"");
    EXPECT_EQ(client.CLNAME, L"Deleted");
    // Fields that a missing client does not touch keep the caller's values.
    EXPECT_EQ(client.IPADDR, L"10.0.0.7");
    EXPECT_EQ(client.FLASHSZ, 64);
  }
  // A missing client is not an error, so no error text is set.
  EXPECT_EQ(*server().GetLastErrorText(), L"");
}

TEST_P(ClientReadTest, AClientTableThatCannotBeReadFails) {
  DbConnection closed;
  CLIENTINFO client;
  const std::wstring mac = L"00A0B0C0D0E0";
  // A never-opened connection makes opening the client recordset fail.
  EXPECT_FALSE(server().GetClientInfo(&closed, &mac, &client));
  EXPECT_EQ(*server().GetLastErrorText(), L"Error opening the client recordset");
  EXPECT_FALSE(server().GetClientInfo(db(), nullptr, &client));
  EXPECT_EQ(*server().GetLastErrorText(), L"Invalid pointer passed.");
}

TOLMIRA_DB_TEST_SUITE(ClientReadTest);

}  // namespace
}  // namespace gorvantrel::testing
