/*
 * PendingTest builds on VoskDbTest: once the base has made the database and its schema, SetUp
 * opens one Vosk handle and sets the MASTER repository's path. Tests write rows through db() with
 * AddPending, which first adds any missing CLIENTS and SWPKGS rows for the row's client and
 * package. They read results back either through the Vosk handle (Stored) or through db()
 * (LogRows, Count). By default a PendingRow is a PENDING, SCHEDULED update with no tries,
 * scheduled an hour ago and created two hours ago.
 */
#pragma once
// The fixture of the pending-update tests: a handle on a fresh database of
// each engine whose MASTER repository is \\Server\Share, a private platform
// root (for the registry and the scripts), and helpers that add clients,
// packages and PENDING rows and read back PENDING, CLSWPKGS and LOG.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/odbc/statement/statement.h"
#include "platform/text/bounded_copy.h"
#include "platform/text/text.h"
#include "platform/time/datetime.h"
#include "services/dbif/database/NTTableRecordsets.h"
#include "testing/db/vosk_db_test.h"
#include "testing/temp_root.h"

namespace pending_test {

using tolmira::time::DateTime;
using tolmira::time::Span;

// The time is taken at each call, so PendingRow's defaults are worked out anew each time a row is
// built; MinutesFromNow(-60) is an hour before that moment.
inline DateTime MinutesFromNow(int minutes) { return DateTime::now() + Span(0, 0, minutes, 0); }
// An unset time binds as a default-constructed SqlValue; a set one binds as its to_sql() text.
inline SqlValue At(const std::optional<DateTime>& when) { return when ? SqlValue(when->to_sql()) : SqlValue(); }

// N comes from the array type, so the size of a record field is never passed by hand.
template <std::size_t N>
std::wstring Text(const wchar_t (&field)[N]) {
  return std::wstring(tolmira::text::field_view(field));
}

// One PENDING row as a test writes it; its client and package are added
// when missing.
struct PendingRow {
  std::wstring mac;
  std::wstring package;
  std::wstring type = L"SCHEDULED";
  std::optional<DateTime> scheduled = MinutesFromNow(-60);
  std::wstring status = L"PENDING";
  std::int32_t tries = 0;
  std::optional<DateTime> suspendedUntil = std::nullopt;
  std::wstring category = L"Applications";
  std::optional<DateTime> created = MinutesFromNow(-120);
};

// One LOG row: ACTION, CLMACADD, SWPKGNAM, USERID, ERRDESC and ERRCODE.
struct LogRow {
  std::optional<std::wstring> action, mac, package, user, description;
  std::optional<std::int32_t> code;
  // The defaulted equality compares all six fields, NULLs included, so EXPECT_EQ on vectors of
  // LogRow checks every column of every row.
  friend bool operator==(const LogRow&, const LogRow&) = default;
};

// Found by argument-dependent lookup in pending_test, so a failed comparison shows each field
// quoted or as NULL: a row with action L"X" and code 5 prints {'X', NULL, NULL, NULL, NULL, 5}.
inline void PrintTo(const LogRow& row, std::ostream* out) {
  const auto text = [](const std::optional<std::wstring>& value) {
    return value ? "'" + tolmira::text::narrow(*value) + "'" : std::string("NULL");
  };
  *out << "{" << text(row.action) << ", " << text(row.mac) << ", " << text(row.package) << ", " << text(row.user)
       << ", " << text(row.description) << ", " << (row.code ? std::to_string(*row.code) : "NULL") << "}";
}

}  // namespace pending_test

class PendingTest : public VoskDbTest {
 protected:
  void SetUp() override {
    VoskDbTest::SetUp();
    // When the base could not make the database or schema, the handle is not opened.
    if (HasFatalFailure()) return;
    // The handle is recorded by OpenHandle and closed in VoskDbTest::TearDown.
    m_handle = OpenHandle();
    SetMasterPath(L"\\\\Server\\Share");
  }

  long Handle() const { return m_handle; }
  const tolmira::testing::TempRoot& Root() const { return m_root; }

  void SetMasterPath(const std::wstring& path) {
    db().execute(L"UPDATE SWREPS SET SWREPPATH = ? WHERE SWREPNAME = 'MASTER'", {path});
  }

  void AddPending(const pending_test::PendingRow& row) {
    using pending_test::At;
    // The client and package are inserted only when absent, so several rows may share a mac or
    // package; the category and script file come from the first row that names the package.
    if (Count(L"CLIENTS", L"CLMACADD", row.mac) == 0) InsertRow(L"CLIENTS", {{L"CLMACADD", row.mac}});
    if (Count(L"SWPKGS", L"SWPKGNAM", row.package) == 0) {
      InsertRow(L"SWPKGS",
                {{L"SWPKGNAM", row.package}, {L"SWPKGCAT", row.category}, {L"SCRIPTFILE", row.package + L".tsp"}});
    }
    // ORDER is quoted because it is an SQL keyword. Every row gets ORDER 1, MAXPOST 2 and CRTUSER
    // admin.
    InsertRow(L"PENDING", {{L"CLMACADD", row.mac},
                           {L"SWPKGNAM", row.package},
                           {L"\"ORDER\"", 1},
                           {L"UPDTYPE", row.type},
                           {L"SCHDATETIME", At(row.scheduled)},
                           {L"CRTDATETIME", At(row.created)},
                           {L"CRTUSER", L"admin"},
                           {L"STATUS", row.status},
                           {L"TIMESTRIED", row.tries},
                           {L"SUSPENDTILL", At(row.suspendedUntil)},
                           {L"MAXPOST", 2}});
  }

  // The stored PENDING row, if there is one.
  std::optional<CNTPendingRecordset::Row> Stored(const std::wstring& mac, const std::wstring& package) {
    // Reads through the Vosk handle's connection, not db(), so the row is seen as the services see
    // it.
    CNTPendingRecordset rows(&Database(m_handle));
    rows.m_strFilter = CNTStatement(L"CLMACADD = ? and SWPKGNAM = ?", {mac, package});
    // A failed open is a non-fatal failure and counts as no row, so the test goes on to its own
    // checks.
    if (!rows.Open(CNTRecordset::staticCursor)) {
      ADD_FAILURE() << "cannot read PENDING: " << tolmira::text::narrow(rows.GetErrorText());
      return std::nullopt;
    }
    // Only the first matching row is returned.
    if (rows.IsEOF()) return std::nullopt;
    return rows.m_rec;
  }

  std::vector<pending_test::LogRow> LogRows() {
    // The rows come back in TRANSID order.
    tolmira::odbc::Statement select(
        db(), L"SELECT ACTION, CLMACADD, SWPKGNAM, USERID, ERRDESC, ERRCODE FROM LOG ORDER BY TRANSID");
    select.execute();
    std::vector<pending_test::LogRow> rows;
    while (select.fetch()) {
      // Columns are numbered from 1; a NULL column reads as an empty optional.
      rows.push_back({select.get_text(1), select.get_text(2), select.get_text(3), select.get_text(4),
                      select.get_text(5), select.get_int32(6)});
    }
    return rows;
  }

  std::int64_t Count(const std::wstring& table, const std::wstring& column, const std::wstring& value) {
    // The table and column are spliced into the SQL, so only the value is bound; the result is -1
    // when the query yields no value.
    return db().query_int64(L"SELECT COUNT(*) FROM " + table + L" WHERE " + column + L" = ?", {value}).value_or(-1);
  }

 private:
  tolmira::testing::TempRoot m_root;
  long m_handle = 0;
};
