#pragma once
// A statement that another thread cancels, for the tests of cancels and of
// the transactions they end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "platform/odbc/connection.h"
#include "platform/odbc/error.h"
#include "testing/process/eventually.h"

namespace tolmira::odbc {

// The error that running the statement throws; fails the test when none.
template <typename Run>
Error error_of(Run run) {
  try {
    run();
  } catch (const Error& error) {
    return error;
  }
  ADD_FAILURE() << "no error was thrown";
  return Error("00000", L"no error");
}

// A statement that counts to `rows` by a recursive query, on both engines:
// SQLite runs several steps of its virtual machine a row.
inline std::wstring recursive_count(std::int64_t rows) {
  return L"WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " + std::to_wstring(rows) +
         L") SELECT COUNT(*) FROM c";
}

// The rows of a long SQLite count: uncancelled, it runs for seconds (about
// 0.3 s a million rows in the sanitized build, three times that on a
// loaded machine), so that a cancel that does not work fails a test by its
// own messages, well within its time-out.
inline constexpr std::int64_t kLongCountRows = 6000000;

// How a statement that another thread cancels ended.
struct CancelledRun {
  Error failure;
  std::chrono::steady_clock::duration ran;  // from its start to its end
};

// Executes `sql` on `connection` in a thread of its own and cancels it from
// this one, again and again, once `cancellable` holds (a cancel before the
// statement runs changes nothing, and a SQLite statement shows nowhere
// that it runs). Fails the test unless it ends within `limit` of its start.
inline CancelledRun run_cancelled(Connection& connection, const std::wstring& sql,
                                  const std::function<bool()>& cancellable, std::chrono::seconds limit) {
  CancelledRun run{Error("00000", L"no error"), {}};
  std::atomic<bool> ended{false};
  const auto began = std::chrono::steady_clock::now();
  std::thread statement([&] {
    run.failure = error_of([&] { connection.execute(sql); });
    run.ran = std::chrono::steady_clock::now() - began;
    ended = true;
  });
  EXPECT_TRUE(tolmira::testing::Eventually(cancellable, limit)) << "the statement did not show that it runs";
  EXPECT_TRUE(tolmira::testing::Eventually(
      [&] {
        connection.cancel();
        return ended.load();
      },
      std::chrono::duration_cast<std::chrono::milliseconds>(limit - (std::chrono::steady_clock::now() - began))))
      << "the statement still runs " << limit.count() << " s after its start, cancelled all along";
  statement.join();
  EXPECT_LT(run.ran, limit) << "it ran "
                            << std::chrono::duration_cast<std::chrono::milliseconds>(run.ran).count() << " ms";
  return run;
}

}  // namespace tolmira::odbc
