/*
 * Checks GetSWRepByName, which copies a SWREPS row into the shared g_SWRepInfo record and points
 * the caller at it. A non-empty SWREPPATH comes back ending in exactly one backslash, and an empty
 * one stays empty. Each failure leaves a last-error text naming its cause, and a missing name
 * still hands back the record with the previous hit's contents.
 */
#include <gtest/gtest.h>

#include <string>

#include "dbserver/operations/ResultLists.h"
#include "dbserver/tests/support/gorvantrel_test.h"

namespace gorvantrel::testing {
namespace {

class SWRepReadTest : public GorvantrelTest {};

// A fresh database already holds MASTER with id 1, so this lookup needs no insert.
TEST_P(SWRepReadTest, TheMasterRepositoryOfAFreshDatabase) {
  const std::wstring master = L"MASTER";
  SWREPINFO* repository = nullptr;
  ASSERT_TRUE(server().GetSWRepByName(db(), &master, &repository));
  ASSERT_EQ(repository, &g_SWRepInfo);
  EXPECT_EQ(repository->SWREPID, 1);
  EXPECT_EQ(repository->SWREPNAME, L"MASTER");
  EXPECT_EQ(repository->SWREPPATH, L"");  // an empty path stays empty
  EXPECT_EQ(repository->FTPPWD, L"");
}

TEST_P(SWRepReadTest, EveryFieldIsReadAndTheSharePathEndsWithABackslash) {
  const struct {
    const wchar_t* stored;
    const wchar_t* read;
  } paths[] = {
      {L"\\\\srv\\share", L"\\\\srv\\share\\"},
      {L"\\\\srv\\share\\", L"\\\\srv\\share\\"},
  };
  // The counter gives each pass its own name, Rep0 then Rep1, so the second lookup cannot return
  // the first row.
  int n = 0;
  for (const auto& path : paths) {
    const std::wstring name = L"Rep" + std::to_wstring(n++);
    sql().execute(
        L"INSERT INTO SWREPS (SWREPNAME, SWREPPATH, SWREPUSR, SWREPPWD, FTPPATH, FTPUSR, FTPPWD) "
        L"VALUES (?, ?, 'user', 'pw', 'ftp://srv/rep', 'fuser', 'fpw')",
        {name, path.stored});
    SWREPINFO* repository = nullptr;
    ASSERT_TRUE(server().GetSWRepByName(db(), &name, &repository));
    // The check is only that the id comes after MASTER's 1; the generated value itself is left to
    // the engine.
    EXPECT_GT(repository->SWREPID, 1);
    EXPECT_EQ(repository->SWREPNAME, name);
    EXPECT_EQ(repository->SWREPPATH, path.read);
    EXPECT_EQ(repository->SWREPUSR, L"user");
    EXPECT_EQ(repository->SWREPPWD, L"pw");
    EXPECT_EQ(repository->FTPPATH, L"ftp://srv/rep");
    EXPECT_EQ(repository->FTPUSR, L"fuser");
    EXPECT_EQ(repository->FTPPWD, L"fpw");
  }
}

TEST_P(SWRepReadTest, AMissingRepositoryFailsAndKeepsTheRecordsContents) {
  const std::wstring master = L"master";  // compared as the database compares texts
  SWREPINFO* repository = nullptr;
  ASSERT_TRUE(server().GetSWRepByName(db(), &master, &repository));

  const std::wstring missing = L"Nowhere";
  // Cleared so the check below shows that the failing call itself sets the pointer to g_SWRepInfo.
  repository = nullptr;
  EXPECT_FALSE(server().GetSWRepByName(db(), &missing, &repository));
  EXPECT_EQ(*server().GetLastErrorText(), L"No record is found in SWREPS table");
  EXPECT_EQ(repository, &g_SWRepInfo);
  EXPECT_EQ(repository->SWREPNAME, L"MASTER");

  // A default-constructed DbConnection is never opened, so the lookup fails with a text other than
  // the missing-row one.
  DbConnection closed;
  EXPECT_FALSE(server().GetSWRepByName(&closed, &missing, &repository));
  EXPECT_NE(*server().GetLastErrorText(), L"No record is found in SWREPS table");
  // A null out-pointer is refused with its own text even on an open connection.
  EXPECT_FALSE(server().GetSWRepByName(db(), &missing, nullptr));
  EXPECT_EQ(*server().GetLastErrorText(), L"Invalid SWREPINFO structure pointer");
}

TOLMIRA_DB_TEST_SUITE(SWRepReadTest);

}  // namespace
}  // namespace gorvantrel::testing
