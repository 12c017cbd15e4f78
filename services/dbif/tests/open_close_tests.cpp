// Opening and closing handles on both engines, the connection test and the
// log line of a failed connection.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/text/bounded_copy.h"
#include "platform/window/window.h"
#include "services/common/service_log_target.h"
#include "services/dbif/operations/DBManager.h"
#include "testing/db/vosk_db_test.h"

namespace {

// The record of the test database made to fail: a file that does not exist,
// or a wrong password.
tag_DBINFO FailingRecord(tag_DBINFO info, const std::filesystem::path& folder) {
  // For SQLite the record points at missing.db in the test folder; for other engines it keeps the
  // server but carries a wrong password.
  if (info.type == DBTYPE_SQLITE) {
    tolmira::text::copy_bounded(info.server, std::wstring_view((folder / "missing.db").wstring()));
  } else {
    tolmira::text::copy_bounded(info.password, L"WrongSecret-4711");
  }
  return info;
}

}  // namespace

class OpenCloseTest : public VoskDbTest {};

// The handle's type matches the record it was opened with. Once closed, the number fails with
// "Invalid database handle", and closing it again still returns 1.
TEST_P(OpenCloseTest, AHandleWorksUntilItIsClosed) {
  const long handle = OpenHandle();
  EXPECT_EQ(Database(handle).GetDatabaseType(), ConnectionRecord().type);
  EXPECT_EQ(DB_ExecSQL(handle, L"DELETE FROM RTPEND"), 1);

  EXPECT_EQ(DB_CloseDatabase(handle), 1);
  DBManager().SetLastError(L"");
  EXPECT_EQ(DB_ExecSQL(handle, L"DELETE FROM RTPEND"), 0);
  EXPECT_EQ(std::wstring(DB_GetLastError()), L"Invalid database handle");
  EXPECT_EQ(DB_CloseDatabase(handle), 1);

  // The next open gets a different number, and the closed one stays invalid.
  const long next = OpenHandle();
  EXPECT_NE(next, handle);
  EXPECT_EQ(DB_ExecSQL(handle, L"DELETE FROM RTPEND"), 0);
  EXPECT_EQ(DB_ExecSQL(next, L"DELETE FROM RTPEND"), 1);
}

// Each handle is its own connection: the first's insert is committed and outlasts its close, and
// the second can then delete that row.
TEST_P(OpenCloseTest, HandlesOfOneDatabaseAreIndependent) {
  const long first = OpenHandle();
  const long second = OpenHandle();
  ASSERT_NE(first, second);
  EXPECT_EQ(DB_ExecSQL(first, L"INSERT INTO RTPEND (ACTION) VALUES ('One')"), 1);
  EXPECT_EQ(DB_CloseDatabase(first), 1);
  EXPECT_EQ(db().query_int64(L"SELECT COUNT(*) FROM RTPEND"), 1);
  EXPECT_EQ(DB_ExecSQL(second, L"DELETE FROM RTPEND"), 1);
  EXPECT_EQ(db().query_int64(L"SELECT COUNT(*) FROM RTPEND"), 0);
}

// Each thread inserts 20 rows on its own handle and closes it, so 3 × 20 gives 60 rows. Each
// thread counts failures in its own slot, and i is captured by value per thread.
TEST_P(OpenCloseTest, ThreadsWorkOnTheirOwnHandlesAtOnce) {
  const long handles[] = {OpenHandle(), OpenHandle(), OpenHandle()};
  std::vector<std::thread> threads;
  std::vector<int> failures(std::size(handles), 0);
  for (std::size_t i = 0; i < std::size(handles); ++i) {
    threads.emplace_back([&, i] {
      for (int n = 0; n < 20; ++n) {
        if (DB_ExecSQL(handles[i], L"INSERT INTO RTPEND (ACTION) VALUES ('Discover')") != 1) ++failures[i];
      }
      DB_CloseDatabase(handles[i]);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(std::size(handles), 0));
  EXPECT_EQ(db().query_int64(L"SELECT COUNT(*) FROM RTPEND"), 60);
}

// The window collects WM_SERVICE_LOG messages, whose lparam carries the line as char text;
// SetVoskHwnd makes this window the target of the log.
TEST_P(OpenCloseTest, AFailedConnectionIsReportedAndLoggedWithoutThePassword) {
  std::vector<std::pair<WPARAM, std::string>> lines;
  tolmira::window::Window host(L"service host", [&](auto, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
    if (message == WM_SERVICE_LOG) lines.emplace_back(wparam, reinterpret_cast<const char*>(lparam));
    return 0;
  });
  EXPECT_EQ(SetVoskHwnd(host.handle()), 1);

  tag_DBINFO info = FailingRecord(ConnectionRecord(), database().folder());
  EXPECT_EQ(DB_OpenDatabase(&info), 0);
  EXPECT_EQ(std::wstring(DB_GetLastError()),
            L"Connection to Database failed.. probably the database DSN might not be set up. Please contact your "
            L"administrator");
  // Exactly one line is logged, for the client-comms component. It starts with the fixed prefix
  // and does not contain the password. The failed SQLite open also leaves no missing.db behind.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].first, static_cast<WPARAM>(LOG_COMPONENT_CLIENT_COMMS));
  EXPECT_EQ(lines[0].second.rfind("Database connection failed: ", 0), 0u) << lines[0].second;
  EXPECT_EQ(lines[0].second.find("WrongSecret"), std::string::npos) << lines[0].second;
  EXPECT_FALSE(std::filesystem::exists(database().folder() / "missing.db"));
  // The log target is cleared so later tests send nothing to a window that no longer exists.
  SetVoskHwnd(nullptr);
}

// On success the check returns true and leaves the caller's buffer as it was. On failure it writes
// the same text DB_OpenDatabase sets. In both cases the process-wide last error keeps "untouched".
TEST_P(OpenCloseTest, PasswordCheckConnectsWithoutAHandle) {
  DBManager().SetLastError(L"untouched");
  const tag_DBINFO good = ConnectionRecord();
  wchar_t text[200] = L"unchanged";
  EXPECT_TRUE(DB_CheckDatabasePassword(good.type, good.user, good.password, good.server, text, std::size(text)));
  EXPECT_EQ(std::wstring(text), L"unchanged");

  const tag_DBINFO bad = FailingRecord(good, database().folder());
  EXPECT_FALSE(DB_CheckDatabasePassword(bad.type, bad.user, bad.password, bad.server, text, std::size(text)));
  EXPECT_EQ(std::wstring(text),
            L"Connection to Database failed.. probably the database DSN might not be set up. Please contact your "
            L"administrator");
  EXPECT_EQ(std::wstring(DB_GetLastError()), L"untouched");
}

TOLMIRA_DB_TEST_SUITE(OpenCloseTest);
