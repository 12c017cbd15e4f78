// Statements and transactions of a connection: what a rollback undoes, what
// a commit keeps, on both engines.
#include <gtest/gtest.h>

#include <string>

#include "platform/odbc/statement/statement.h"
#include "platform/text/text.h"
#include "services/dbif/operations/DBManager.h"
#include "testing/db/vosk_db_test.h"

// Every TEST_P below takes its engine from the suite instantiated at the end, and
// CommittedCommands reads through a fresh connect(), so it counts only rows that are already
// committed.
class DatabaseTest : public VoskDbTest {
 protected:
  // The number of RTPEND rows as another connection sees them.
  std::int64_t CommittedCommands() { return connect()->query_int64(L"SELECT COUNT(*) FROM RTPEND").value_or(-1); }
};

// ExecSQL returns 1 for a statement that runs but matches no row, so a caller can't use its result
// as a row count.
TEST_P(DatabaseTest, AStatementThatChangesNoRowSucceeds) {
  CNTDatabase& database = Database(OpenHandle());
  // CNTStatement binds its values to the ? markers in order: 'x' goes to ACTION and 99 to
  // RTPENDID.
  EXPECT_EQ(database.ExecSQL(CNTStatement(L"UPDATE RTPEND SET ACTION = ? WHERE RTPENDID = ?", {L"x", 99})), 1);
  EXPECT_EQ(database.ExecSQL(L"DELETE FROM RTPEND WHERE 1 = 0"), 1);
}

// A failed statement returns 0, and GetErrorText keeps the driver's message; it is upper-cased
// before the search so the check holds whatever case the engine uses for the table name.
TEST_P(DatabaseTest, AFailedStatementLeavesTheDriversText) {
  const long handle = OpenHandle();
  CNTDatabase& database = Database(handle);
  EXPECT_EQ(database.ExecSQL(L"UPDATE NOSUCHTABLE SET A = 1"), 0);
  const std::wstring text = database.GetErrorText();
  EXPECT_NE(tolmira::text::to_upper(text).find(L"NOSUCHTABLE"), std::wstring::npos) << text;

  // The handle API reports through the process-wide DB_GetLastError, and that text must equal the
  // CNTDatabase's own. A null statement fails with 0.
  EXPECT_EQ(DB_ExecSQL(handle, L"DELETE FROM NOSUCHTABLE"), 0);
  EXPECT_EQ(std::wstring(DB_GetLastError()), database.GetErrorText());
  EXPECT_EQ(DB_ExecSQL(handle, nullptr), 0);
}

// With no BeginTrans, DB_ExecSQL commits each statement by itself: a second connection sees the
// row at once, and no transaction stays open.
TEST_P(DatabaseTest, EachStatementOfTheWrapperIsCommittedOrRolledBack) {
  const long handle = OpenHandle();
  EXPECT_EQ(DB_ExecSQL(handle, L"INSERT INTO RTPEND (ACTION) VALUES ('Kept')"), 1);
  EXPECT_EQ(CommittedCommands(), 1);
  EXPECT_FALSE(Database(handle).InTransaction());

  // A failure ends its transaction, so the handle goes on working (an
  // aborted PostgreSQL transaction would refuse every further statement).
  EXPECT_EQ(DB_ExecSQL(handle, L"INSERT INTO RTPEND (NOSUCHCOLUMN) VALUES (1)"), 0);
  // The failed insert added nothing, so one more good insert brings the committed count from 1 to
  // 2.
  EXPECT_FALSE(Database(handle).InTransaction());
  EXPECT_EQ(DB_ExecSQL(handle, L"INSERT INTO RTPEND (ACTION) VALUES ('Next')"), 1);
  EXPECT_EQ(CommittedCommands(), 2);
}

// Two inserts after BeginTrans are undone together by one Rollback, and the count read on the
// other connection stays 0.
TEST_P(DatabaseTest, ARollbackUndoesEveryStatementOfTheTransaction) {
  CNTDatabase& database = Database(OpenHandle());
  ASSERT_EQ(database.BeginTrans(), 1);
  EXPECT_TRUE(database.InTransaction());
  // A second BeginTrans while one is open also returns 1, and the single Rollback below still
  // undoes both inserts, so the second call does not open a level of its own.
  EXPECT_EQ(database.BeginTrans(), 1);
  EXPECT_EQ(database.ExecSQL(L"INSERT INTO RTPEND (ACTION) VALUES ('One')"), 1);
  EXPECT_EQ(database.ExecSQL(L"INSERT INTO RTPEND (ACTION) VALUES ('Two')"), 1);
  EXPECT_EQ(database.Rollback(), 1);
  EXPECT_FALSE(database.InTransaction());
  EXPECT_EQ(CommittedCommands(), 0);

  // Autocommit is back on.
  EXPECT_EQ(database.ExecSQL(L"INSERT INTO RTPEND (ACTION) VALUES ('Three')"), 1);
  EXPECT_EQ(CommittedCommands(), 1);
}

// After CommitTrans the other connection sees the row. A further CommitTrans and a Rollback, with
// no transaction open, each return 1 and do not fail.
TEST_P(DatabaseTest, ACommitKeepsTheTransaction) {
  CNTDatabase& database = Database(OpenHandle());
  ASSERT_EQ(database.BeginTrans(), 1);
  EXPECT_EQ(database.ExecSQL(L"INSERT INTO RTPEND (ACTION) VALUES ('One')"), 1);
  EXPECT_EQ(database.CommitTrans(), 1);
  EXPECT_EQ(CommittedCommands(), 1);
  EXPECT_EQ(database.CommitTrans(), 1);
  EXPECT_EQ(database.Rollback(), 1);
}

// DBManager().ExecSQL does not commit a transaction the caller opened: it stays open, and the
// caller's Rollback removes the row.
TEST_P(DatabaseTest, TheWrapperJoinsATransactionThatIsOpen) {
  CNTDatabase& database = Database(OpenHandle());
  ASSERT_EQ(database.BeginTrans(), 1);
  EXPECT_EQ(DBManager().ExecSQL(database, L"INSERT INTO RTPEND (ACTION) VALUES ('One')"), 1);
  EXPECT_TRUE(database.InTransaction());
  EXPECT_EQ(database.Rollback(), 1);
  EXPECT_EQ(CommittedCommands(), 0);
}

// A CNTDatabase that never connected refuses each operation with 0 and "Invalid database handle".
// Disconnect is the exception and returns 1.
TEST_P(DatabaseTest, ADisconnectedDatabaseRefusesWork) {
  CNTDatabase database;
  EXPECT_EQ(database.ExecSQL(L"DELETE FROM RTPEND"), 0);
  EXPECT_EQ(std::wstring(database.GetErrorText()), L"Invalid database handle");
  EXPECT_EQ(database.BeginTrans(), 0);
  EXPECT_EQ(database.CommitTrans(), 0);
  EXPECT_EQ(database.Rollback(), 0);
  EXPECT_EQ(database.Disconnect(), 1);
}

// A quote, a semicolon, a comment marker and non-ASCII text come back unchanged, so they are bound
// as values and never spliced into the SQL. A default SqlValue binds NULL and reads back as
// nullopt.
TEST_P(DatabaseTest, ValuesAreBoundAsTheyAre) {
  CNTDatabase& database = Database(OpenHandle());
  const std::wstring action = L"O'Brien; DROP TABLE RTPEND --";
  const std::wstring argument = L"Grüße \"quoted\" 東京";
  ASSERT_EQ(database.ExecSQL(CNTStatement(L"INSERT INTO RTPEND (ACTION, ARG1, ARG2) VALUES (?, ?, ?)",
                                          {action, argument, SqlValue()})),
            1);
  // The row is read through the fixture's own db() connection with its own Statement, so
  // CNTDatabase plays no part in reading it; get_text counts columns from 1.
  tolmira::odbc::Statement check(db(), L"SELECT ACTION, ARG1, ARG2 FROM RTPEND");
  check.execute();
  ASSERT_TRUE(check.fetch());
  EXPECT_EQ(check.get_text(1), action);
  EXPECT_EQ(check.get_text(2), argument);
  EXPECT_EQ(check.get_text(3), std::nullopt);
}

// This instantiates the parameterised suite; without it, gtest would run none of the TEST_P cases
// above.
TOLMIRA_DB_TEST_SUITE(DatabaseTest);
