// The run-time parameters, the start-up record and the subnet list.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/text/bounded_copy.h"
#include "services/dbif/operations/DBManager.h"
#include "testing/db/vosk_db_test.h"

using tolmira::text::copy_bounded;

// Tests the run-time parameter calls against a test database. DB_GetParameter fills
// tag_PARAMETERINFO from the PARAMTR row and the MASTER row of SWREPS, and DB_SetParameter writes
// it back. DB_GetRunOnceAndSwRepInfo fills the start-up record, and the subnet calls count, list
// and index the SUBNET rows. Each test opens a handle, shapes the tables with SQL and calls the
// interface. It then checks the outcome through the returned structure and DB_GetLastError, or
// reads the tables back through Number.
class ParametersTest : public VoskDbTest {
 protected:
  // Gives the MASTER row a repository path without a trailing backslash, plus FTP settings, so the
  // reads have known values to return.
  void SetMasterPath() {
    db().execute(L"UPDATE SWREPS SET SWREPPATH = '\\\\master\\share', FTPPATH = 'ftp.local', FTPPWD = 'x1y2' "
                 L"WHERE SWREPNAME = 'MASTER'");
  }
  // Runs a query that yields one number. An empty result becomes -1, so a missing row fails the
  // count and value checks instead of matching them.
  std::int64_t Number(const wchar_t* sql) { return db().query_int64(sql).value_or(-1); }
};

TEST_P(ParametersTest, TheParametersComeWithTheMasterRepository) {
  const long handle = OpenHandle();
  SetMasterPath();
  tag_PARAMETERINFO info;
  ASSERT_EQ(DB_GetParameter(handle, &info), 1) << DB_GetLastError();
  EXPECT_EQ(std::wstring(info.DBNAME), L"Tolmira");
  EXPECT_EQ(info.POLLINTR, 1000);
  EXPECT_EQ(info.IMPTPOLL, 60);
  EXPECT_EQ(info.QUTIMEOUT, 120);
  EXPECT_EQ(std::wstring(info.SNMPSETCMNT), L"private");
  EXPECT_EQ(std::wstring(info.SNMPGETCMNT), L"public");
  EXPECT_EQ(info.RECONCILETIME, tolmira::time::DateTime(2000, 1, 1, 2, 0, 0).to_time_t());
  // The path stored without a trailing backslash comes back with one added.
  EXPECT_EQ(std::wstring(info.SWREPPATH), L"\\\\master\\share\\");
  EXPECT_EQ(std::wstring(info.FTPPATH), L"ftp.local");
  EXPECT_EQ(std::wstring(info.FTPPWD), L"x1y2");

  tag_DBINFO start = ConnectionRecord();
  // The start-up record gets RUNONCE and the same completed repository path that DB_GetParameter
  // returns.
  ASSERT_EQ(DB_GetRunOnceAndSwRepInfo(handle, &start), 1) << DB_GetLastError();
  EXPECT_EQ(start.RUNONCE, 1);
  EXPECT_EQ(std::wstring(start.repositoryPath), L"\\\\master\\share\\");
}

TEST_P(ParametersTest, MissingRowsAreReported) {
  const long handle = OpenHandle();
  tag_PARAMETERINFO info;
  db().execute(L"DELETE FROM SWREPS");
  EXPECT_EQ(DB_GetParameter(handle, &info), 0);
  EXPECT_EQ(std::wstring(DB_GetLastError()), L"No record is found in SWREPS table");
  // With SWREPS empty the call fails, yet POLLINTR is still filled from PARAMTR, so fields read
  // before the repository lookup are kept.
  EXPECT_EQ(info.POLLINTR, 1000);

  db().execute(L"DELETE FROM PARAMTR");
  EXPECT_EQ(DB_GetParameter(handle, &info), 0);
  EXPECT_EQ(std::wstring(DB_GetLastError()), L"No record is found in paramter table.");
  tag_DBINFO start{};
  EXPECT_EQ(DB_GetRunOnceAndSwRepInfo(handle, &start), 0);
  EXPECT_EQ(std::wstring(DB_GetLastError()), L"Open failed. There is no record in parameter table.");
  // A null pointer gets its own message even while PARAMTR is empty.
  EXPECT_EQ(DB_GetParameter(handle, nullptr), 0);
  EXPECT_EQ(std::wstring(DB_GetLastError()), L"Invalid pointer passed.");
}

TEST_P(ParametersTest, ANewDatabaseNameGetsARowOfItsOwn) {
  const long handle = OpenHandle();
  SetMasterPath();
  tag_PARAMETERINFO info;
  ASSERT_EQ(DB_GetParameter(handle, &info), 1);
  copy_bounded(info.DBNAME, L"Second");
  // Both kinds of quote are dropped on write, so the row holds 'open', as the count below checks.
  copy_bounded(info.SNMPSETCMNT, L"o'pen\"");
  // kNoDate is stored as NULL and comes back as kNoDate once this row is read again below.
  info.RECONCILETIME = kNoDate;
  info.POLLINTR = 2500;
  ASSERT_EQ(DB_SetParameter(handle, &info), 1) << DB_GetLastError();
  // A DBNAME with no row of its own adds a row instead of changing the Tolmira row, which gives
  // the count of 2.
  EXPECT_EQ(Number(L"SELECT COUNT(*) FROM PARAMTR"), 2);
  EXPECT_EQ(Number(L"SELECT POLLINTR FROM PARAMTR WHERE DBNAME = 'Second'"), 2500);
  EXPECT_EQ(Number(L"SELECT COUNT(*) FROM PARAMTR WHERE DBNAME = 'Second' AND SNMPSETCMNT = 'open' "
                   L"AND RECONCILETIME IS NULL AND UPDSID IS NULL"),
            1);

  db().execute(L"DELETE FROM PARAMTR WHERE DBNAME = 'Tolmira'");
  tag_PARAMETERINFO read;
  // With only the Second row left, the read takes that row whatever its name.
  ASSERT_EQ(DB_GetParameter(handle, &read), 1);
  EXPECT_EQ(std::wstring(read.DBNAME), L"Second");
  EXPECT_EQ(read.RECONCILETIME, kNoDate);

  copy_bounded(info.SWREPPATH, L"");
  // An empty repository path is refused with the same message as an empty database name.
  EXPECT_EQ(DB_SetParameter(handle, &info), 0);
  EXPECT_EQ(std::wstring(DB_GetLastError()), L"Database name or software repository path can not be empty.");
}

// The services write back only their import hand-shake bits: what the
// console changed since the services read the row stays.
TEST_P(ParametersTest, WritingBackKeepsWhatTheConsoleChangedMeanwhile) {
  const long handle = OpenHandle();
  SetMasterPath();
  db().execute(L"UPDATE PARAMTR SET IMPORTFLAG = 1");
  tag_PARAMETERINFO info;
  ASSERT_EQ(DB_GetParameter(handle, &info), 1);

  db().execute(L"UPDATE PARAMTR SET POLLINTR = 4000, SNMPGETCMNT = 'console', IMPORTFLAG = 0");
  // The service sets bit 2 on the value 1 it read, giving 3. Meanwhile the console has stored 0
  // and a new POLLINTR.
  info.IMPORTFLAG |= 2;
  info.POLLINTR = 1;
  ASSERT_EQ(DB_SetParameter(handle, &info), 1) << DB_GetLastError();
  // Stored 0 and service 3 give 2: the service's bit 2 is written, its bit 1 is not. The console's
  // POLLINTR and SNMPGETCMNT stay as they are.
  EXPECT_EQ(Number(L"SELECT IMPORTFLAG FROM PARAMTR"), 2);
  EXPECT_EQ(Number(L"SELECT POLLINTR FROM PARAMTR"), 4000);
  EXPECT_EQ(Number(L"SELECT COUNT(*) FROM PARAMTR WHERE SNMPGETCMNT = 'console'"), 1);

  db().execute(L"UPDATE PARAMTR SET IMPORTFLAG = NULL");
  // A NULL flag counts as 0. With 13 from the service the stored value becomes 12, again without
  // bit 1.
  info.IMPORTFLAG = 1 | 4 | 8;
  ASSERT_EQ(DB_SetParameter(handle, &info), 1) << DB_GetLastError();
  EXPECT_EQ(Number(L"SELECT IMPORTFLAG FROM PARAMTR"), 12);
}

TEST_P(ParametersTest, SubnetsAreCountedListedAndTakenByIndex) {
  const long handle = OpenHandle();
  EXPECT_EQ(DB_NumofSubnet(handle), 0);
  // Seeds the out pointer with a non-null value, so the check below proves that the call sets it
  // to null when there are no subnets.
  tag_SUBNETLIST* list = reinterpret_cast<tag_SUBNETLIST*>(this);
  ASSERT_EQ(DB_GetSubnetList(handle, &list), 1);
  EXPECT_EQ(list, nullptr);

  for (const wchar_t* subnet : {L"10.3.3.255", L"10.1.1.255", L"10.2.2.255"}) {
    InsertRow(L"SUBNET", {{L"SUBNET", subnet}, {L"SUBNETDS", L"Floor"}, {L"SUBNETMASK", L"255.255.255.0"}});
  }
  EXPECT_EQ(DB_NumofSubnet(handle), 3);
  ASSERT_EQ(DB_GetSubnetList(handle, &list), 1);
  std::wstring order;
  // Walks the returned list. It comes back sorted by SUBNET, not in insertion order, and the
  // caller deletes each node.
  for (const tag_SUBNETLIST* node = list; node != nullptr; node = node->pNext) {
    order += std::wstring(node->SUBNET) + L";";
    EXPECT_EQ(std::wstring(node->SUBNETMASK), L"255.255.255.0");
  }
  EXPECT_EQ(order, L"10.1.1.255;10.2.2.255;10.3.3.255;");
  while (list != nullptr) delete std::exchange(list, list->pNext);

  wchar_t subnet[16] = {};
  // The index counts from 0 over the same sorted order, so 2 picks the last of the three subnets.
  ASSERT_EQ(DB_GetSubnet(handle, 2, subnet), 1) << DB_GetLastError();
  EXPECT_EQ(std::wstring(subnet), L"10.3.3.255");
  // Both one below 0 and the count itself fall outside the valid range.
  for (const int index : {-1, 3}) {
    EXPECT_EQ(DB_GetSubnet(handle, index, subnet), 0) << index;
    EXPECT_EQ(std::wstring(DB_GetLastError()), L"Invalid index number.") << index;
  }
}

TOLMIRA_DB_TEST_SUITE(ParametersTest);
