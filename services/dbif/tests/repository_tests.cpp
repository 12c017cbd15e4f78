// The software repositories and the rule that gives a client its
// repository.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/bounded_copy.h"
#include "services/dbif/operations/DBManager.h"
#include "testing/db/vosk_db_test.h"

using tolmira::text::copy_bounded;

// Fixture helpers that seed SWREPS and CLIENTS through the base class's db() and InsertRow, so
// each test builds only the rows it needs on top of the schema's own MASTER row.
class RepositoryTest : public VoskDbTest {
 protected:
  // MASTER (1, from the schema) and a second repository named BRANCH.
  void AddRepositories() {
    // MASTER's path is stored without a trailing backslash. DB_GetClientSWRepInfo later returns it
    // with one added, while DB_GetSWRepList returns it exactly as stored.
    db().execute(L"UPDATE SWREPS SET SWREPPATH = '\\\\master\\share', SWREPUSR = '\\\\corp\\svc' WHERE SWREPNAME = 'MASTER'");
    // BRANCH's path already ends in a backslash, so a single-row read must give it back unchanged
    // rather than with a second one.
    InsertRow(L"SWREPS", {{L"SWREPNAME", L"BRANCH"}, {L"SWREPPATH", L"\\\\branch\\share\\"}});
  }
  std::int32_t BranchId() {
    // BRANCH's id is assigned by the database, so it is looked up. A missing row gives -1, which
    // makes later lookups fail instead of throwing here.
    return static_cast<std::int32_t>(db().query_int64(L"SELECT SWREPID FROM SWREPS WHERE SWREPNAME = 'BRANCH'").value_or(-1));
  }
  // The subnet is an SqlValue so that callers can pass text, empty text or nullptr (SQL NULL); the
  // cases below treat each of these differently.
  void AddClient(const wchar_t* mac, const SqlValue& subnet) {
    InsertRow(L"CLIENTS", {{L"CLMACADD", mac}, {L"SUBNET", subnet}});
  }
};

// The rule: a SUBNET row with a real SWREPID picks that repository. A SWREPID of 0 or NULL, and a
// client with an empty or NULL subnet, fall back to MASTER. A client whose subnet has no SUBNET
// row, or an unknown MAC, gets none.
TEST_P(RepositoryTest, AClientIsServedByItsSubnetsRepositoryOrByMaster) {
  const long handle = OpenHandle();
  AddRepositories();
  InsertRow(L"SUBNET", {{L"SUBNET", L"10.1.1.255"}, {L"SWREPID", BranchId()}});
  InsertRow(L"SUBNET", {{L"SUBNET", L"10.2.2.255"}, {L"SWREPID", std::int32_t{0}}});
  InsertRow(L"SUBNET", {{L"SUBNET", L"10.3.3.255"}, {L"SWREPID", nullptr}});
  AddClient(L"000000000001", L"10.1.1.255");
  AddClient(L"000000000002", L"10.2.2.255");
  AddClient(L"000000000003", L"10.3.3.255");
  AddClient(L"000000000004", L"");
  AddClient(L"000000000005", nullptr);
  AddClient(L"000000000006", L"10.9.9.255");

  const struct {
    const wchar_t* mac;
    const wchar_t* repository;  // null: none
  } cases[] = {
      {L"000000000001", L"BRANCH"}, {L"000000000002", L"MASTER"}, {L"000000000003", L"MASTER"},
      {L"000000000004", L"MASTER"}, {L"000000000005", L"MASTER"}, {L"000000000006", nullptr},
      {L"0000000000FF", nullptr},
  };
  for (const auto& c : cases) {
    tag_SWREPINFO info;
    // Every miss returns 0 with the SWREPS message and an empty SWREPNAME. This holds whether the
    // miss lies in SUBNET (client 6) or in CLIENTS (MAC ...FF).
    const int result = DB_GetClientSWRepInfo(handle, c.mac, &info);
    if (c.repository == nullptr) {
      EXPECT_EQ(result, 0) << c.mac;
      EXPECT_EQ(std::wstring(DB_GetLastError()), L"No record is found in SWREPS table") << c.mac;
      EXPECT_EQ(std::wstring(info.SWREPNAME), L"") << c.mac;
    } else {
      EXPECT_EQ(result, 1) << c.mac << DB_GetLastError();
      EXPECT_EQ(std::wstring(info.SWREPNAME), c.repository) << c.mac;
    }
  }
  // Client 4 falls back to MASTER. The single-row read adds the trailing backslash to the stored
  // path, while SWREPUSR comes back as stored.
  tag_SWREPINFO master;
  ASSERT_EQ(DB_GetClientSWRepInfo(handle, L"000000000004", &master), 1);
  EXPECT_EQ(std::wstring(master.SWREPPATH), L"\\\\master\\share\\");
  EXPECT_EQ(std::wstring(master.SWREPUSR), L"\\\\corp\\svc");
  // An empty MAC is rejected with its own message before any table is read.
  EXPECT_EQ(DB_GetClientSWRepInfo(handle, L"", &master), 0);
  EXPECT_EQ(std::wstring(DB_GetLastError()), L"MAC Address is empty");
}

// Without any subnet row a client without a subnet is still MASTER's.
TEST_P(RepositoryTest, AClientWithoutSubnetNeedsNoSubnetRows) {
  const long handle = OpenHandle();
  AddClient(L"000000000004", L"");
  AddClient(L"000000000006", L"10.9.9.255");
  tag_SWREPINFO info;
  EXPECT_EQ(DB_GetClientSWRepInfo(handle, L"000000000004", &info), 1) << DB_GetLastError();
  EXPECT_EQ(std::wstring(info.SWREPNAME), L"MASTER");
  // The MASTER fallback covers only clients without a subnet. A subnet that is set but has no
  // SUBNET row still fails, even when no subnet rows exist at all.
  EXPECT_EQ(DB_GetClientSWRepInfo(handle, L"000000000006", &info), 0);
}

TEST_P(RepositoryTest, RepositoriesAreReadByIdByNameAndAsAList) {
  const long handle = OpenHandle();
  AddRepositories();
  EXPECT_EQ(DB_NumOfSWReps(handle), 2);
  tag_SWREPINFO info;
  ASSERT_EQ(DB_GetSWRepInfo(handle, BranchId(), &info), 1);
  EXPECT_EQ(std::wstring(info.SWREPPATH), L"\\\\branch\\share\\");
  // The lowercase name finds the row named MASTER, whose id from the schema is 1, so the name
  // lookup does not depend on case.
  ASSERT_EQ(DB_GetSWRepInfo(handle, L"master", &info), 1);
  EXPECT_EQ(info.SWREPID, 1);
  EXPECT_EQ(DB_GetSWRepInfo(handle, L"NOWHERE", &info), 0);
  EXPECT_EQ(std::wstring(DB_GetLastError()), L"No record is found in SWREPS table");
  // A null output pointer is refused with its own message, not with a lookup miss.
  EXPECT_EQ(DB_GetSWRepInfo(handle, 1, nullptr), 0);
  EXPECT_EQ(std::wstring(DB_GetLastError()), L"Invalid SWREPINFO structure pointer");

  int count = 0;
  tag_SWREPINFO* list = nullptr;
  // DB_GetSWRepList allocates the array and hands ownership to the caller, who frees it with
  // delete[]. MASTER comes first, with its path as stored (no backslash added).
  ASSERT_EQ(DB_GetSWRepList(handle, &count, &list), 1);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(std::wstring(list[0].SWREPPATH), L"\\\\master\\share");
  EXPECT_EQ(std::wstring(list[1].SWREPNAME), L"BRANCH");
  delete[] list;

  tag_SWREPINFO mine[3];
  // A marker in the second slot shows how far DB_GetSWRepListEx writes into a caller-owned array.
  copy_bounded(mine[1].SWREPNAME, L"untouched");
  tag_SWREPINFO* array = mine;
  // With a count of 1, only mine[0] is filled even though two rows exist. A count of 0 fails with
  // its own message.
  ASSERT_EQ(DB_GetSWRepListEx(handle, 1, &array), 1);
  EXPECT_EQ(std::wstring(mine[0].SWREPNAME), L"MASTER");
  EXPECT_EQ(std::wstring(mine[1].SWREPNAME), L"untouched");
  EXPECT_EQ(DB_GetSWRepListEx(handle, 0, &array), 0);
  EXPECT_EQ(std::wstring(DB_GetLastError()), L"No Software repository exist");
}

TEST_P(RepositoryTest, AnEmptyRepositoryTableGivesAnEmptyList) {
  const long handle = OpenHandle();
  // Even the schema's MASTER row is removed, so the table is truly empty.
  db().execute(L"DELETE FROM SWREPS");
  int count = -1;
  tag_SWREPINFO* list = nullptr;
  // An empty table still succeeds: count becomes 0 and list stays null, yet the last error is set.
  // Callers must therefore go by the count, not by the error text.
  EXPECT_EQ(DB_GetSWRepList(handle, &count, &list), 1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(std::wstring(DB_GetLastError()), L"No software repository found");
}

TEST_P(RepositoryTest, UpdateWritesTheNamedRowOrInsertsIt) {
  const long handle = OpenHandle();
  tag_SWREPINFO master;
  // SWREPID is left as constructed, so the row is found by name. MASTER exists, so it is updated
  // in place and the count stays 1.
  copy_bounded(master.SWREPNAME, L"MASTER");
  const std::wstring longPath = L"\\\\server\\" + std::wstring(300, L'p');
  // The path is 9 + 300 characters and is read back whole with a backslash appended, so nothing in
  // the update or read path cuts it.
  copy_bounded(master.SWREPPATH, std::wstring_view(longPath));
  // Single and double quotes are dropped from the stored text: sc'ram"bled is read back as
  // scrambled.
  copy_bounded(master.SWREPPWD, L"sc'ram\"bled");
  ASSERT_EQ(DB_UpdateSWRep(handle, &master), 1) << DB_GetLastError();
  EXPECT_EQ(DB_NumOfSWReps(handle), 1);
  tag_SWREPINFO read;
  ASSERT_EQ(DB_GetSWRepInfo(handle, 1, &read), 1);
  EXPECT_EQ(std::wstring(read.SWREPPATH), longPath + L"\\");
  EXPECT_EQ(std::wstring(read.SWREPPWD), L"scrambled");

  // By id alone: the stored name stays.
  tag_SWREPINFO byId;
  // With only the id set, every field is written from the struct. SWREPPATH becomes empty, but the
  // name MASTER is kept, since the name lookup still finds the row.
  byId.SWREPID = 1;
  copy_bounded(byId.FTPPATH, L"ftp.example.org");
  ASSERT_EQ(DB_UpdateSWRep(handle, &byId), 1) << DB_GetLastError();
  ASSERT_EQ(DB_GetSWRepInfo(handle, L"MASTER", &read), 1);
  EXPECT_EQ(std::wstring(read.FTPPATH), L"ftp.example.org");
  EXPECT_EQ(std::wstring(read.SWREPPATH), L"");

  db().execute(L"DELETE FROM SWREPS");
  // Once the table is empty, the same update inserts a new row. Its id is greater than 1, so the
  // deleted row's id is not reused.
  ASSERT_EQ(DB_UpdateSWRep(handle, &master), 1) << DB_GetLastError();
  ASSERT_EQ(DB_GetSWRepInfo(handle, L"MASTER", &read), 1);
  EXPECT_GT(read.SWREPID, 1);

  tag_SWREPINFO nameless;
  // A struct with neither an id nor a name is refused before any statement runs.
  EXPECT_EQ(DB_UpdateSWRep(handle, &nameless), 0);
  EXPECT_EQ(std::wstring(DB_GetLastError()), L"Index number and software repository name are empty.");
}

TOLMIRA_DB_TEST_SUITE(RepositoryTest);
