// The process-wide last-error text and the error texts of the driver's
// diagnostics.
#include <gtest/gtest.h>

#include <string>

#include "platform/odbc/error.h"
#include "services/dbif/operations/DBManager.h"
#include "services/dbif/operations/VoskErrorText.h"
#include "services/dbif/Vosk.h"

// DB_GetLastError hands out the same buffer on every call. A 1500-character text is cut to 1200,
// and a shorter text that follows replaces it whole.
TEST(LastErrorTest, KeepsAtMost1200CharactersInOneBuffer) {
  const wchar_t* buffer = DB_GetLastError();
  DBManager().SetLastError(std::wstring(1500, L'x'));
  EXPECT_EQ(DB_GetLastError(), buffer);
  EXPECT_EQ(std::wstring(buffer), std::wstring(1200, L'x'));

  DBManager().SetLastError(L"short");
  EXPECT_EQ(std::wstring(DB_GetLastError()), L"short");
}

// Only failures write the last error: the successful "sqlite" lookup leaves the earlier text in
// place.
TEST(LastErrorTest, ASuccessDoesNotClearIt) {
  DBTYPE type{};
  EXPECT_EQ(DB_GetDatabaseType(L"db2", type), 0);
  EXPECT_EQ(std::wstring(DB_GetLastError()), L"fail on get database type");
  EXPECT_EQ(DB_GetDatabaseType(L"sqlite", type), 1);
  EXPECT_EQ(std::wstring(DB_GetLastError()), L"fail on get database type");
}

// A zero, an unknown and a negative handle each fail ExecSQL with the same text, yet
// DB_CloseDatabase returns 1 for each.
TEST(LastErrorTest, AHandleThatIsNotOpenFailsCleanly) {
  for (const long handle : {0L, 4711L, -1L}) {
    DBManager().SetLastError(L"");
    EXPECT_EQ(DB_ExecSQL(handle, L"DELETE FROM RTPEND"), 0) << handle;
    EXPECT_EQ(std::wstring(DB_GetLastError()), L"Invalid database handle") << handle;
    EXPECT_EQ(DB_CloseDatabase(handle), 1) << handle;
  }
}

// Messages are joined only while each fits whole within 1200 characters. 3 × 400 fills it and the
// fourth is dropped. "first " (6) plus 1195 makes 1201, so joining stops there, and "third" is
// left out even though it alone would fit. A single message longer than 1200 is cut.
TEST(DiagnosticsTextTest, KeepsWholeMessagesThatFit) {
  std::vector<tolmira::odbc::Diagnostic> records;
  for (const wchar_t c : {L'a', L'b', L'c', L'd'}) records.push_back({"42000", 0, std::wstring(400, c)});
  EXPECT_EQ(DiagnosticsText(tolmira::odbc::Error(records)),
            std::wstring(400, L'a') + std::wstring(400, L'b') + std::wstring(400, L'c'));

  records = {{"42000", 0, L"first "}, {"42000", 0, std::wstring(1195, L'x')}, {"HY000", 0, L"third"}};
  EXPECT_EQ(DiagnosticsText(tolmira::odbc::Error(records)), L"first ");

  EXPECT_EQ(DiagnosticsText(tolmira::odbc::Error("42000", std::wstring(1500, L'y'))), std::wstring(1200, L'y'));
}
