// The client lists and counts, packages pending for other clients, and the
// updates that a stop left in progress.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "services/dbif/operations/DBManager.h"
#include "testing/db/vosk_db_test.h"

class ClientListTest : public VoskDbTest {
 protected:
  // Inserts three clients out of MAC order. "mgt  " and "MGT" differ in case and trailing blanks,
  // yet both are expected below to count as MGT clients; "Agent" is not.
  void AddClients() {
    InsertRow(L"CLIENTS", {{L"CLMACADD", L"00000000000C"}, {L"IPADDR", L"10.0.0.3"}, {L"MGMTTYPE", L"mgt  "}});
    InsertRow(L"CLIENTS", {{L"CLMACADD", L"00000000000A"}, {L"IPADDR", L"10.0.0.1"}, {L"MGMTTYPE", L"MGT"}});
    InsertRow(L"CLIENTS", {{L"CLMACADD", L"00000000000B"}, {L"IPADDR", L"10.0.0.2"}, {L"MGMTTYPE", L"Agent"}});
  }
  // Writes one PENDING row. Its update type and status decide how DB_PackageScheduled and
  // DB_ErrOffInProgress treat it in the tests below.
  void AddPending(const wchar_t* mac, const wchar_t* package, const wchar_t* type, const wchar_t* status) {
    InsertRow(L"PENDING", {{L"CLMACADD", mac}, {L"SWPKGNAM", package}, {L"UPDTYPE", type}, {L"STATUS", status}});
  }
};

TEST_P(ClientListTest, ClientsAreCountedAndListed) {
  const long handle = OpenHandle();
  // Counted before any insert, so the 3 that follows comes from AddClients alone.
  EXPECT_EQ(DB_NumOfClients(handle), 0);
  AddClients();
  EXPECT_EQ(DB_NumOfClients(handle), 3);

  // Each list starts with one entry to show that DB_GetClientsForMGT appends to it. The returned 2
  // counts only the appended MGT clients, not the kept entry.
  std::vector<std::wstring> macs = {L"kept"};
  std::vector<std::wstring> addresses = {L"kept"};
  EXPECT_EQ(DB_GetClientsForMGT(handle, macs, addresses), 2);
  ASSERT_EQ(macs.size(), 3u);
  EXPECT_EQ(macs[0], L"kept");
  // Only the appended part is sorted, since the order of the appended MACs is not checked.
  std::sort(macs.begin() + 1, macs.end());
  EXPECT_EQ(macs[1], L"00000000000A");
  EXPECT_EQ(macs[2], L"00000000000C");
  EXPECT_EQ(addresses.size(), 3u);

  // 37 bytes hold three 12-character MACs plus the terminator. The length passed, 36, is the room
  // for characters; the MACs come back in MAC order with no separator.
  char buffer[37] = {};
  EXPECT_EQ(DB_GetAllMACS(handle, buffer, 36), 3);
  EXPECT_EQ(std::string(buffer), "00000000000A00000000000B00000000000C");
  // A buffer too small for every MAC takes the whole MACs that fit.
  char small[30] = {};
  // With 29 characters of room, 29 / 12 = 2 whole MACs (24 characters) fit, and the byte after
  // them stays zero instead of holding part of the third.
  EXPECT_EQ(DB_GetAllMACS(handle, small, 29), 2);
  EXPECT_EQ(std::string(small, 24), "00000000000A00000000000B");
  EXPECT_EQ(small[24], '\0');
  // A null buffer returns -1, not 0, and sets the last error.
  EXPECT_EQ(DB_GetAllMACS(handle, nullptr, 36), -1);
  EXPECT_EQ(std::wstring(DB_GetLastError()), L"Invalid pointer passed");
}

TEST_P(ClientListTest, APackageCountsAsScheduledOnlyForOtherClients) {
  const long handle = OpenHandle();
  AddPending(L"00000000000A", L"Tool", L"DEMAND", L"PENDING");
  // The pending row belongs to client A, so asking as A finds nothing scheduled for another
  // client.
  EXPECT_EQ(DB_PackageScheduled(handle, L"00000000000A", L"Tool"), 0);
  // Asking as B for "tool" finds A's "Tool", so the name match ignores case.
  EXPECT_EQ(DB_PackageScheduled(handle, L"00000000000B", L"tool"), 1);
  EXPECT_EQ(DB_PackageScheduled(handle, L"00000000000B", L"Other"), 0);
  // An empty MAC and a null package name each return -1 with their own message. The message is
  // checked straight after each call.
  EXPECT_EQ(DB_PackageScheduled(handle, L"", L"Tool"), -1);
  EXPECT_EQ(std::wstring(DB_GetLastError()), L"Client MAC address can't be empty");
  EXPECT_EQ(DB_PackageScheduled(handle, L"00000000000B", nullptr), -1);
  EXPECT_EQ(std::wstring(DB_GetLastError()), L"Software package name can't be empty");
}

TEST_P(ClientListTest, UpdatesLeftInProgressBecomeErrorsExceptBootImages) {
  const long handle = OpenHandle();
  AddPending(L"00000000000A", L"Script", L"DEMAND", L"INPROGRESS");
  AddPending(L"00000000000A", L"Image", L"BOOT", L"INPROGRESS");
  AddPending(L"00000000000A", L"Waiting", L"SCHEDULED", L"PENDING");
  // Returns 1 on success. Only the DEMAND row in INPROGRESS becomes ERROR with code 9999. The BOOT
  // row keeps INPROGRESS and the PENDING row is left alone.
  ASSERT_EQ(DB_ErrOffInProgress(handle), 1) << DB_GetLastError();
  EXPECT_EQ(db().query_int64(L"SELECT COUNT(*) FROM PENDING WHERE SWPKGNAM = 'Script' AND STATUS = 'ERROR' "
                             L"AND ERRCODE = 9999 AND ERRDESC = 'Found INPROGRESS on service startup. Changed to ERROR'"),
            1);
  EXPECT_EQ(db().query_int64(L"SELECT COUNT(*) FROM PENDING WHERE SWPKGNAM = 'Image' AND STATUS = 'INPROGRESS'"), 1);
  EXPECT_EQ(db().query_int64(L"SELECT COUNT(*) FROM PENDING WHERE SWPKGNAM = 'Waiting' AND STATUS = 'PENDING'"), 1);
}

TOLMIRA_DB_TEST_SUITE(ClientListTest);
