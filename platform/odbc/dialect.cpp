/*
 * Implements each difference between the engines by branching on engine_ to one of two SQL texts
 * or one of two checks. Queries run on the caller's Connection through query_int64 and execute, so
 * they share its transaction and throw its odbc::Error. The error tests read an Error's SQLSTATE
 * and, on SQLite, the native codes of its records as well. Nothing is kept between calls;
 * Connection::key_folding caches that answer itself.
 */
#include "platform/odbc/dialect.h"

#include <string_view>

#include "platform/odbc/connection.h"
#include "platform/odbc/error.h"
#include "platform/odbc/statement/array_text.h"

namespace tolmira::odbc {
namespace {

// SQLite result codes that sqliteodbc reports as the native code.
constexpr int kSqliteBusy = 5;
// Named so that is_busy and is_row_refusal compare with codes whose meaning is spelled out rather
// than bare numbers.
constexpr int kSqliteLocked = 6;
constexpr int kSqliteTooBig = 18;
constexpr int kSqliteConstraint = 19;
constexpr int kSqliteMismatch = 20;

// SQLSTATE classes of a statement whose rows were refused: a data exception,
// an integrity constraint, a trigger's refusal (PostgreSQL's triggered
// action exception, triggered data change violation and a PL/pgSQL RAISE).
constexpr std::string_view kRowRefusalClasses[] = {"22", "23", "09", "27", "P0"};

}  // namespace

std::wstring_view engine_name(Engine engine) {
  return engine == Engine::sqlite ? L"SQLite" : L"PostgreSQL";
}

std::int64_t Dialect::last_insert_id(Connection& connection) const {
  // Both functions answer for this connection's own last insert, so another connection's inserts
  // do not change the result.
  const wchar_t* sql = engine_ == Engine::sqlite ? L"SELECT last_insert_rowid()" : L"SELECT lastval()";
  const std::optional<std::int64_t> id = connection.query_int64(sql);
  // No row or a NULL throws rather than returning a made-up 0 that a caller could store as a real
  // key.
  if (!id) throw Error("HY000", L"The database returned no identity value");
  return *id;
}

bool Dialect::table_exists(Connection& connection, std::wstring_view table) const {
  const wchar_t* sql =
      engine_ == Engine::sqlite
          ? L"SELECT COUNT(*) FROM sqlite_master WHERE type IN ('table', 'view') AND name = ? COLLATE NOCASE"
          : L"SELECT COUNT(*) FROM information_schema.tables "
            L"WHERE table_schema = current_schema() AND lower(table_name) = lower(?)";
  // COUNT(*) yields one row; value_or(0) still treats a missing or NULL result as no table.
  return connection.query_int64(sql, {std::wstring(table)}).value_or(0) > 0;
}

bool Dialect::trigger_exists(Connection& connection, std::wstring_view table, std::wstring_view trigger) const {
  const wchar_t* sql =
      engine_ == Engine::sqlite
          ? L"SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ? COLLATE NOCASE "
            L"AND name = ? COLLATE NOCASE"
          // pg_trigger, since information_schema.triggers leaves out the
          // triggers of TRUNCATE.
          : L"SELECT COUNT(*) FROM pg_trigger JOIN pg_class ON pg_class.oid = pg_trigger.tgrelid "
            L"JOIN pg_namespace ON pg_namespace.oid = pg_class.relnamespace "
            L"WHERE pg_namespace.nspname = current_schema() AND NOT pg_trigger.tgisinternal "
            L"AND lower(pg_class.relname) = lower(?) AND lower(pg_trigger.tgname) = lower(?)";
  return connection.query_int64(sql, {std::wstring(table), std::wstring(trigger)}).value_or(0) > 0;
}

std::wstring Dialect::seconds_ago_sql() const {
  return engine_ == Engine::sqlite
             ? L"datetime('now', '-' || CAST(? AS INTEGER) || ' seconds')"
             : L"(CAST(CURRENT_TIMESTAMP AT TIME ZONE 'UTC' AS TIMESTAMP) - CAST(? AS INTEGER) * INTERVAL '1 second')";
}

KeyFolding Dialect::key_folding(Connection& connection) const {
  // NOCASE folds ASCII only on every SQLite database, so there is nothing to ask.
  if (engine_ == Engine::sqlite) return KeyFolding::ascii;
  // Greek capital and small omega: one letter under a UTF-8 character type,
  // two under C.
  const std::optional<std::int64_t> folds = connection.query_int64(
      L"SELECT CASE WHEN lower(CAST(? AS TEXT)) = CAST(? AS TEXT) THEN 1 ELSE 0 END", {L"\u03a9", L"\u03c9"});
  return folds.value_or(0) == 1 ? KeyFolding::every_letter : KeyFolding::ascii;
}

void Dialect::commit_without_waiting_for_disk(Connection& connection) const {
  connection.execute(engine_ == Engine::sqlite ? L"PRAGMA synchronous = NORMAL" : L"SET synchronous_commit = off");
}

void Dialect::plan_for_small_frequent_reads(Connection& connection) const {
  if (engine_ == Engine::sqlite) return;
  connection.execute(L"SET plan_cache_mode = auto");
  connection.execute(L"SET jit = off");
  connection.execute(L"SET enable_bitmapscan = off");
}

std::wstring Dialect::text_keys_condition(std::size_t count) const {
  // The text is one marker whatever count is, so it stays the same for any number of keys;
  // text_keys_values packs the keys into the single array value that marker takes.
  if (engine_ == Engine::postgresql) return L"= ANY (ARRAY(SELECT unnest(CAST(? AS CITEXT[]))))";
  std::wstring markers;
  // For count 3 this builds "?, ?, ?", giving "IN (?, ?, ?)".
  for (std::size_t i = 0; i < count; ++i) markers += i == 0 ? L"?" : L", ?";
  return L"IN (" + markers + L")";
}

std::vector<Value> Dialect::text_keys_values(std::vector<Value> keys) const {
  if (engine_ == Engine::sqlite) return keys;
  return {array_text(keys)};
}

// For statements A, B, C this builds "WITH change1 AS (A), change2 AS (B) C"; a single statement
// comes back alone, with no WITH.
std::optional<std::wstring> Dialect::changes_as_one(const std::vector<std::wstring_view>& statements) const {
  if (engine_ == Engine::sqlite || statements.empty()) return std::nullopt;
  std::wstring one;
  for (std::size_t i = 0; i + 1 < statements.size(); ++i) {
    one += (i == 0 ? L"WITH change" : L", change") + std::to_wstring(i + 1) + L" AS (";
    one.append(statements[i]).append(L")");
  }
  // The separating space is added only after a WITH prefix, so a single statement gets no leading
  // space.
  if (!one.empty()) one += L" ";
  return one.append(statements.back());
}

bool Dialect::is_unknown_column(const Error& error) const {
  if (engine_ == Engine::postgresql) return error.sqlstate() == "42703";
  // On SQLite the check matches the engine's message text.
  return error.message().find(L"no such column") != std::wstring::npos;
}

bool Dialect::is_busy(const Error& error) const {
  if (engine_ == Engine::postgresql) return error.sqlstate() == "55P03";
  // Every record is checked, not only the first, because an error can carry several records, such
  // as the added 40000 record when SQLite ended the transaction.
  for (const Diagnostic& record : error.records()) {
    if (record.native_code == kSqliteBusy || record.native_code == kSqliteLocked) return true;
  }
  return false;
}

bool Dialect::is_row_refusal(const Error& error) const {
  const std::string_view sqlstate = error.sqlstate();
  for (const std::string_view refusal : kRowRefusalClasses) {
    // Only the class counts, so "23505" matches through "23".
    if (sqlstate.substr(0, 2) == refusal) return true;
  }
  // PostgreSQL's SQLSTATE already names the refusal, so only SQLite goes on to its native codes.
  if (engine_ == Engine::postgresql) return false;
  for (const Diagnostic& record : error.records()) {
    const int code = record.native_code & 0xff;  // an extended code's primary code
    if (code == kSqliteConstraint || code == kSqliteMismatch || code == kSqliteTooBig) return true;
  }
  return false;
}

}  // namespace tolmira::odbc
