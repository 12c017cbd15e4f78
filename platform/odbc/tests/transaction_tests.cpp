/*
 * Tests of transactions on one connection. Each test checks row counts through a second connection
 * opened in SetUp, which sees only rows that db() has committed. The tests cover explicit begin,
 * commit and rollback, the scoped Transaction guard, and the errors for misuse, as parameterized
 * tests.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/odbc/error.h"
#include "platform/odbc/tests/sample_table.h"
#include "testing/db/db_fixture.h"

namespace tolmira::odbc {
namespace {

class TransactionTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // When the base setup failed fatally, the table is not created and other_ stays empty.
    if (HasFatalFailure()) return;
    create_sample_table(db());
    other_ = connect();
  }
  // Gives -1 when the count has no value, so a missing result never equals an expected count.
  std::int64_t rows_seen_by_other() { return other_->query_int64(L"SELECT COUNT(*) FROM SAMPLE").value_or(-1); }
  void insert() { db().execute(L"INSERT INTO SAMPLE (NAME) VALUES (?)", {L"row"}); }

  std::unique_ptr<Connection> other_;
};

TEST_P(TransactionTest, RollbackUndoesAndCommitKeeps) {
  db().begin();
  insert();
  EXPECT_TRUE(db().in_transaction());
  // The other connection sees no row while the insert is still uncommitted.
  EXPECT_EQ(rows_seen_by_other(), 0);
  db().rollback();
  EXPECT_FALSE(db().in_transaction());
  EXPECT_EQ(db().query_int64(L"SELECT COUNT(*) FROM SAMPLE"), 0);

  db().begin();
  insert();
  insert();
  db().commit();
  EXPECT_EQ(rows_seen_by_other(), 2);

  // After commit the connection is out of the transaction, so each insert is visible at once.
  insert();  // autocommit again
  EXPECT_EQ(rows_seen_by_other(), 3);
}

TEST_P(TransactionTest, GuardRollsBackUnlessCommitted) {
  try {
    Transaction transaction(db());
    insert();
    // The throw leaves the scope before commit, and the checks below show that the guard's end
    // undid the insert.
    throw std::runtime_error("the operation fails half-way");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(db().in_transaction());
  EXPECT_EQ(rows_seen_by_other(), 0);

  {
    Transaction transaction(db());
    insert();
    transaction.commit();
  }
  EXPECT_EQ(rows_seen_by_other(), 1);
}

TEST_P(TransactionTest, MisuseIsReported) {
  // Commit with no open transaction throws.
  EXPECT_THROW(db().commit(), Error);
  db().begin();
  try {
    db().begin();
    ADD_FAILURE() << "a second begin was accepted";
  } catch (const Error& error) {
    // A second begin is refused with the transaction-state SQLSTATE, and the first transaction
    // stays open.
    EXPECT_EQ(error.sqlstate(), sqlstate::kTransactionState);
  }
  EXPECT_TRUE(db().in_transaction());
  db().rollback();
  EXPECT_NO_THROW(db().rollback());  // nothing open: nothing to do
}

TOLMIRA_DB_TEST_SUITE(TransactionTest);

}  // namespace
}  // namespace tolmira::odbc
