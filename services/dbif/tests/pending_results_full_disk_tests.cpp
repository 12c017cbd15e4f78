// Update results written one after another through one handle, as the
// client communications' polling thread writes them, while the disk of the
// SQLite database is full and after it has space again: each result is
// booked whole or leaves its terminal pending, and none fails once there is
// space. (A commit that the full disk failed once left the handle's later
// transactions storing each statement at once: results were booked half,
// and each later one was reported failed although it was stored.)
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/text/bounded_copy.h"
#include "services/dbif/Vosk.h"
#include "testing/db/pending_test.h"
#include "testing/small_disk.h"

using tolmira::text::copy_bounded;

namespace {

enum class Booking { pending, booked, half };

void PrintTo(Booking booking, std::ostream* out) {
  constexpr const char* kNames[] = {"pending", "booked", "half booked"};
  *out << kNames[static_cast<int>(booking)];
}

// What the database holds of the terminal's result: its update still
// pending and nothing booked, or the update gone and booked in its history
// (with its audit row, unless only that failed), or anything else.
Booking BookingOf(tolmira::odbc::Connection& connection, const std::wstring& mac) {
  const auto count = [&](const std::wstring& table) {
    return connection.query_int64(L"SELECT COUNT(*) FROM " + table + L" WHERE CLMACADD = ?", {mac}).value_or(-1);
  };
  const std::int64_t pending = count(L"PENDING");
  const std::int64_t history = count(L"CLSWPKGS");
  const std::int64_t audit = count(L"LOG");
  if (pending == 1 && history == 0 && audit == 0) return Booking::pending;
  if (pending == 0 && history == 1 && audit <= 1) return Booking::booked;
  return Booking::half;
}

std::wstring Mac(int terminal) {
  std::wstring number = std::to_wstring(terminal);
  return L"00A0C9" + std::wstring(6 - number.size(), L'0') + number;
}

}  // namespace

class PendingResultsOnAFullDiskTest : public PendingTest {};

TEST_P(PendingResultsOnAFullDiskTest, EachResultIsBookedWholeOrLeftPendingAndNoneFailsOnceThereIsSpace) {
  const std::filesystem::path folder = database().folder() / "disk";
  const tolmira::testing::SmallDisk disk(folder, 4 << 20);
  if (!disk.Mounted()) GTEST_SKIP() << disk.Reason();
  constexpr int kTerminals = 40;
  for (int terminal = 0; terminal < kTerminals; ++terminal) AddPending({.mac = Mac(terminal), .package = L"Tool"});
  const std::wstring file = tolmira::text::widen((folder / "results.db").string());
  db().execute(L"VACUUM INTO ?", {file});

  tag_DBINFO record{};
  record.type = DBTYPE_SQLITE;
  copy_bounded(record.server, std::wstring_view(file));
  const long handle = DB_OpenDatabase(&record);
  ASSERT_NE(handle, 0) << tolmira::text::narrow(DB_GetLastError());
  const struct Closed {
    long handle;
    ~Closed() { DB_CloseDatabase(handle); }
  } closed{handle};
  tolmira::odbc::Connection onDisk(tolmira::testing::with_database(database().connection_string(), file));
  // No room left for the log that commits write, not even in its file.
  onDisk.execute(L"PRAGMA wal_checkpoint(TRUNCATE)");
  disk.Fill();

  const auto report = [&](int terminal) {
    tag_PENDINGINFO info;
    copy_bounded(info.CLMACADD, std::wstring_view(Mac(terminal)));
    copy_bounded(info.SWPKGNAM, L"Tool");
    copy_bounded(info.SWPKGCAT, L"Applications");
    copy_bounded(info.CRTUSER, L"admin");
    info.STATUS = UPDATE_SUCCESS;
    info.UPDTYPE = SCHEDULED;
    return DB_SetPendingUpdate(handle, &info, L"");
  };
  std::vector<int> failed;
  for (int terminal = 0; terminal < kTerminals / 2; ++terminal) {
    const int result = report(terminal);
    const Booking booking = BookingOf(onDisk, Mac(terminal));
    EXPECT_EQ(booking, result == 1 ? Booking::booked : Booking::pending)
        << "terminal " << terminal << " on the full disk: the call returned " << result;
    if (result != 1) failed.push_back(terminal);
  }
  ASSERT_FALSE(failed.empty()) << "no result failed on the full disk";

  std::filesystem::remove(folder / "filler");
  for (int terminal = kTerminals / 2; terminal < kTerminals; ++terminal) failed.push_back(terminal);
  for (const int terminal : failed) {
    EXPECT_EQ(report(terminal), 1) << "terminal " << terminal << " once the disk has space: "
                                   << tolmira::text::narrow(DB_GetLastError());
  }
  for (int terminal = 0; terminal < kTerminals; ++terminal) {
    EXPECT_EQ(BookingOf(onDisk, Mac(terminal)), Booking::booked) << "terminal " << terminal;
  }
}

TOLMIRA_DB_TEST_SUITE_ON(PendingResultsOnAFullDiskTest, tolmira::odbc::Engine::sqlite);
