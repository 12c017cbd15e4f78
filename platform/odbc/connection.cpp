/*
 * Holds one ODBC connection to SQLite or PostgreSQL and runs its statements and transactions.
 * connect prepares the connection string, opens the environment and connection handles, and checks
 * that the engine the driver reports agrees with the preparation. Only then does it move the
 * handles, dialect and SQLite database into State; disconnect takes them down again. Statements
 * that read or change rows go through State's cache of kept statements; others run once and empty
 * that cache. A transaction turns autocommit off until commit or rollback, and State records when
 * SQLite ended one by itself, so that the commit fails.
 */
#include "platform/odbc/connection.h"

#include <algorithm>

#include "platform/odbc/connect/connect_preparation.h"
#include "platform/odbc/connection_state.h"
#include "platform/odbc/sqlite_transaction.h"
#include "platform/odbc/statement/kept_statements.h"
#include "platform/odbc/statement/statement.h"
#include "platform/text/format.h"
#include "platform/text/text.h"

namespace tolmira::odbc {
namespace {

std::wstring info_text(SQLHDBC dbc, SQLUSMALLINT type) {
  std::u16string buffer(256, u'\0');
  SQLSMALLINT length = 0;
  const SQLRETURN rc = SQLGetInfoW(dbc, type, detail::sql_chars(buffer),
                                   static_cast<SQLSMALLINT>(buffer.size() * sizeof(char16_t)), &length);
  // A failed lookup yields an empty string, which detect_engine matches against nothing.
  if (!detail::succeeded(rc)) return {};
  // The reported length is in bytes and can exceed the buffer when the text was cut. It is clamped
  // to 255 characters, leaving room for the terminator, and a negative length reads as empty.
  buffer.resize(std::min(static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)) / sizeof(char16_t),
                         buffer.size() - 1));
  return text::from_utf16(buffer);
}

std::optional<Engine> detect_engine(SQLHDBC dbc) {
  const std::wstring dbms = text::to_lower(info_text(dbc, SQL_DBMS_NAME));
  const std::wstring driver = text::to_lower(info_text(dbc, SQL_DRIVER_NAME));
  // SQLite is tried first, and either name is enough: a driver named "psqlodbcw.so" gives
  // postgresql unless the DBMS name mentions sqlite.
  if (dbms.find(L"sqlite") != std::wstring::npos || driver.find(L"sqlite") != std::wstring::npos) {
    return Engine::sqlite;
  }
  if (dbms.find(L"postgresql") != std::wstring::npos || driver.find(L"psqlodbc") != std::wstring::npos) {
    return Engine::postgresql;
  }
  return std::nullopt;
}

// A statement that reads or changes rows, as opposed to one that defines
// tables or sets the session up: its first word is SELECT, INSERT, UPDATE,
// DELETE or WITH.
bool reads_or_writes_rows(std::wstring_view sql) {
  // Leading blanks and '(' are skipped, so "  (SELECT 1)" yields SELECT. Text made only of those
  // characters returns false.
  const std::size_t start = sql.find_first_not_of(L" \t\r\n(");
  if (start == std::wstring_view::npos) return false;
  const std::wstring_view rest = sql.substr(start);
  const std::size_t end = rest.find_first_of(L" \t\r\n(");
  const std::wstring_view word = rest.substr(0, end);
  // Letter case is ignored: "with x as ..." counts, while "SET ..." or "CREATE ..." does not.
  for (const wchar_t* verb : {L"SELECT", L"INSERT", L"UPDATE", L"DELETE", L"WITH"}) {
    if (text::iequals(word, verb)) return true;
  }
  return false;
}

void set_autocommit(const Connection::State& state, bool on) {
  // ODBC passes this integer attribute in the pointer argument itself.
  const SQLRETURN rc = SQLSetConnectAttrW(
      state.dbc(), SQL_ATTR_AUTOCOMMIT,
      reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)),
      SQL_IS_UINTEGER);
  state.check(rc, SQL_HANDLE_DBC, state.dbc());
}

}  // namespace

void Connection::State::require_open() const {
  if (!is_open()) throw Error(sqlstate::kNoConnection, L"The database connection is not open");
}

Error Connection::State::error(SQLSMALLINT handle_type, SQLHANDLE handle) const {
  std::vector<Diagnostic> records = detail::read_diagnostics(handle_type, handle, text_api);
  // When there is no record, or the first is not of class 08, yet the connection is dead, the
  // driver's records are kept under kLinkFailure.
  if ((records.empty() || records.front().sqlstate.rfind("08", 0) != 0) && connection_dead()) {
    return Error(std::move(records), sqlstate::kLinkFailure);
  }
  return Error(std::move(records));
}

void Connection::State::check(SQLRETURN rc, SQLSMALLINT handle_type, SQLHANDLE handle) const {
  // SQL_NO_DATA is not a failure here, so a fetch past the last row passes.
  if (detail::succeeded(rc) || rc == SQL_NO_DATA) return;
  // An invalid handle has no diagnostics to read, so a fixed general error is raised.
  if (rc == SQL_INVALID_HANDLE) throw Error("HY000", L"Invalid ODBC handle");
  throw error(handle_type, handle);
}

Error Connection::State::execution_error(SQLRETURN rc, SQLHSTMT statement) {
  // A cancel takes precedence: whatever the driver reports for a statement that SqliteCancellation
  // stopped, the statement fails as cancelled.
  const Error failure = sqlite_cancellation.cancelled() ? Error(sqlstate::kCancelled, L"The statement was cancelled")
                        : rc == SQL_INVALID_HANDLE      ? Error("HY000", L"Invalid ODBC handle")
                                                        : error(SQL_HANDLE_STMT, statement);
  // Only SQLite can end an open transaction unseen by the driver. For PostgreSQL, or while SQLite
  // still has its transaction, the error goes out as it is.
  if (!in_transaction || sqlite == nullptr || detail::sqlite_in_transaction(sqlite)) return failure;
  // From here commit refuses and rolls back, and require_transaction_not_rolled_back throws.
  transaction_rolled_back = true;
  std::vector<Diagnostic> records = failure.records();
  // The added record tells the caller that the whole transaction is gone, while the SQLSTATE stays
  // the statement's own.
  records.push_back({sqlstate::kTransactionRolledBack, 0, L"The database rolled the whole transaction back"});
  return Error(std::move(records), failure.sqlstate());
}

SQLRETURN Connection::State::roll_back_transaction() {
  // SQLite may have ended the transaction by itself (a failed statement or
  // commit), which the driver does not know: until it rolls that back, it
  // would refuse to disconnect and begin no new transaction.
  const SQLRETURN rc = sqlite != nullptr && !detail::sqlite_in_transaction(sqlite)
                           ? detail::roll_back_ended_transaction(sqlite, dbc())
                           : SQLEndTran(SQL_HANDLE_DBC, dbc(), SQL_ROLLBACK);
  // Both flags are cleared whatever rc is; the caller decides whether to throw.
  in_transaction = false;
  transaction_rolled_back = false;
  return rc;
}

void Connection::State::require_transaction_not_rolled_back() const {
  if (transaction_rolled_back) {
    throw Error(sqlstate::kTransactionRolledBack,
                L"The database rolled the transaction back after a failed statement; it runs no more statements");
  }
}

bool Connection::State::connection_dead() const {
  SQLUINTEGER dead = SQL_CD_FALSE;
  // A closed connection, or a failure to ask, counts as alive; only SQL_CD_TRUE counts as dead.
  return is_open() &&
         detail::succeeded(SQLGetConnectAttrW(dbc(), SQL_ATTR_CONNECTION_DEAD, &dead, SQL_IS_UINTEGER, nullptr)) &&
         dead == SQL_CD_TRUE;
}

// State exists even while closed, so methods dereference state_ without a check.
Connection::Connection() : state_(std::make_unique<State>()) {}

Connection::Connection(std::wstring_view connection_string, const ConnectOptions& options) : Connection() {
  connect(connection_string, options);
}

Connection::~Connection() { disconnect(); }

void Connection::connect(std::wstring_view connection_string, const ConnectOptions& options) {
  // A Connection can be reconnected: the previous connection, with any open transaction, is closed
  // first.
  disconnect();
  const detail::PreparedConnection prepared = detail::prepare_connection(connection_string);

  detail::Handle environment(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
  // The ODBC 3 version is set on the environment before a connection handle is allocated from it.
  detail::check(SQLSetEnvAttr(environment.get(), SQL_ATTR_ODBC_VERSION,
                              reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(SQL_OV_ODBC3)), 0),
                SQL_HANDLE_ENV, environment.get());
  detail::Handle connection(SQL_HANDLE_DBC, environment.get());
  if (!prepared.sqlite) {
    // psqlodbc passes it on to libpq as connect_timeout.
    detail::check(SQLSetConnectAttrW(connection.get(), SQL_ATTR_LOGIN_TIMEOUT,
                                     reinterpret_cast<SQLPOINTER>(
                                         static_cast<std::uintptr_t>(options.connect_timeout.count())),
                                     SQL_IS_UINTEGER),
                  SQL_HANDLE_DBC, connection.get());
  }
  // sqliteodbc has only the 8-bit entry points.
  const detail::TextApi text_api = prepared.sqlite ? detail::TextApi::utf8 : detail::TextApi::utf16;
  // It must live across driver_connect so that remember_opened, which SQLite calls on this thread,
  // records the database the driver opens.
  const detail::OpenedOnThisThread opened;
  detail::check(detail::driver_connect(connection.get(), prepared.connection_string, text_api), SQL_HANDLE_DBC,
                connection.get(), text_api);

  const std::optional<Engine> engine = detect_engine(connection.get());
  // The detected engine must agree with the preparation. A driver that reports SQLite, but whose
  // name and library never mention sqlite, had no SQLite attributes added and is refused.
  if (!engine || (*engine == Engine::sqlite) != prepared.sqlite) {
    const std::wstring driver = info_text(connection.get(), SQL_DRIVER_NAME);
    SQLDisconnect(connection.get());
    throw Error(sqlstate::kUnsupportedDriver,
                engine ? text::format(L"The %s driver '%s' was not recognised from the connection string",
                                      engine_name(*engine), driver)
                       : text::format(L"The ODBC driver '%s' is neither a SQLite nor a PostgreSQL driver", driver));
  }
  if (*engine == Engine::sqlite) {
    // No recorded database means the driver opened it through a SQLite library that has no
    // auto-extension from this program, so neither the cancellation nor the transaction checks
    // could reach it.
    if (opened.database() == nullptr) {
      SQLDisconnect(connection.get());
      throw Error(sqlstate::kUnsupportedDriver,
                  L"The SQLite driver opened its database with another SQLite library than this program's");
    }
    state_->sqlite_cancellation.attach(opened.database(), options.busy_timeout);
    state_->sqlite = opened.database();
  }
  // State is filled only after every check, so a throw above leaves the Connection closed.
  state_->environment = std::move(environment);
  state_->connection = std::move(connection);
  state_->dialect.emplace(*engine);
  state_->text_api = text_api;
  if (*engine == Engine::postgresql) {
    try {
      // execute needs the State filled above. As a session statement, this runs unkept.
      execute(L"SET lock_timeout = " + std::to_wstring(options.busy_timeout.count()));
      // A statement kept prepared is planned at each run for its values and
      // the tables as they are then. PostgreSQL would otherwise settle from
      // a statement's sixth run on one plan for every run, made with the
      // tables' statistics of that moment, and keep it until the next
      // analyze: a distribution's read of 250 clients' rows, planned while
      // PENDING was nearly empty, went on scanning the whole table at every
      // batch as the table grew (250 ms a batch instead of a few). Small
      // frequent reads by a key keep their plans (Dialect's
      // plan_for_small_frequent_reads).
      execute(L"SET plan_cache_mode = force_custom_plan");
    } catch (const Error&) {
      // A failed setup leaves no half-configured connection open.
      disconnect();
      throw;
    }
  }
}

void Connection::disconnect() noexcept {
  State& state = *state_;
  if (!state.is_open()) return;
  // An open transaction is rolled back before the statements are released and the driver
  // disconnects. Its result is ignored, since this method is noexcept.
  if (state.in_transaction) state.roll_back_transaction();
  for (Statement* statement : state.statements) statement->release();
  state.statements.clear();
  state.kept.clear();
  SQLDisconnect(state.dbc());
  // The connection handle goes before the environment it was allocated from.
  state.connection.reset();
  state.environment.reset();
  state.sqlite = nullptr;
  state.dialect.reset();
  // Cleared so that the next connect detects the dialect and key folding anew.
  state.key_folding.reset();
}

bool Connection::is_open() const { return state_->is_open(); }

void Connection::cancel() noexcept {
  // With no statement running, the call does nothing.
  const std::lock_guard lock(state_->running_mutex);
  if (state_->running == SQL_NULL_HSTMT) return;
  // SQLite is stopped through the flag that its busy and progress handlers check; PostgreSQL
  // through SQLCancel on the running statement.
  if (state_->dialect->engine() == Engine::sqlite) {
    state_->sqlite_cancellation.cancel();
  } else {
    SQLCancel(state_->running);
  }
}

Engine Connection::engine() const { return dialect().engine(); }

const Dialect& Connection::dialect() const {
  // Throws kNoConnection while closed, and so does engine().
  state_->require_open();
  return *state_->dialect;
}

KeyFolding Connection::key_folding() {
  // Computed on first use, once per connection; disconnect resets it.
  if (!state_->key_folding) state_->key_folding = dialect().key_folding(*this);
  return *state_->key_folding;
}

void Connection::begin() {
  state_->require_open();
  if (state_->in_transaction) throw Error(sqlstate::kTransactionState, L"A transaction is already open");
  // With autocommit off, the next statement opens the transaction. A second begin is refused
  // rather than nested.
  set_autocommit(*state_, false);
  state_->in_transaction = true;
}

void Connection::commit() {
  State& state = *state_;
  state.require_open();
  if (!state.in_transaction) throw Error(sqlstate::kTransactionState, L"No transaction is open");
  // Once SQLite has ended the transaction itself, nothing is committed; the rollback resets the
  // driver and autocommit before the throw.
  if (state.transaction_rolled_back) {
    rollback();
    throw Error(sqlstate::kTransactionRolledBack,
                L"The database rolled the transaction back after a failed statement; nothing of it was committed");
  }
  const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, state.dbc(), SQL_COMMIT);
  // A reported success still fails if the connection is found dead afterwards.
  if (detail::succeeded(rc) && !state.connection_dead()) {
    state.in_transaction = false;
    set_autocommit(state, true);
    return;
  }
  // psqlodbc reports success for a commit on a connection that the server
  // has already ended; the transaction is lost all the same.
  const Error failure =
      detail::succeeded(rc)
          ? Error(sqlstate::kLinkFailure, L"The connection to the database was lost; the transaction was not committed")
          : state.error(SQL_HANDLE_DBC, state.dbc());
  // The failure is built before the rollback, so its diagnostics are the commit's.
  try {
    rollback();
  } catch (const Error&) {
    // The commit's error is the one to report.
  }
  throw failure;
}

void Connection::rollback() {
  State& state = *state_;
  // With no open connection or transaction there is nothing to do, so a Transaction's destructor
  // may call this after a disconnect.
  if (!state.is_open() || !state.in_transaction) return;
  const SQLRETURN rc = state.roll_back_transaction();
  // Autocommit is restored even when the rollback failed; the rollback's error is then reported
  // first.
  const SQLRETURN autocommit_rc =
      SQLSetConnectAttrW(state.dbc(), SQL_ATTR_AUTOCOMMIT,
                         reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(SQL_AUTOCOMMIT_ON)), SQL_IS_UINTEGER);
  state.check(rc, SQL_HANDLE_DBC, state.dbc());
  state.check(autocommit_rc, SQL_HANDLE_DBC, state.dbc());
}

bool Connection::in_transaction() const { return state_->in_transaction; }

KeptStatement Connection::keep(std::wstring_view sql) {
  state_->require_open();
  return state_->kept.lend(*this, sql);
}

std::size_t Connection::kept_statements() const { return state_->kept.size(); }

template <typename Read>
auto Connection::run(std::wstring_view sql, const std::vector<Value>& parameters, Read&& read) {
  // Table definitions and session settings run once, unkept, and every kept statement is dropped
  // before they execute.
  if (!reads_or_writes_rows(sql)) {
    Statement statement(*this, sql);
    state_->kept.clear();
    statement.execute(parameters);
    return read(statement);
  }
  KeptStatement statement = keep(sql);
  try {
    statement->execute(parameters);
    return read(*statement);
  } catch (...) {
    // A kept statement that failed, or whose result could not be read, is discarded rather than
    // lent out again.
    statement.discard();
    throw;
  }
}

std::int64_t Connection::execute(std::wstring_view sql, const std::vector<Value>& parameters) {
  return run(sql, parameters, [](Statement& statement) { return statement.rows_affected(); });
}

std::optional<std::int64_t> Connection::query_int64(std::wstring_view sql, const std::vector<Value>& parameters) {
  return run(sql, parameters, [](Statement& statement) -> std::optional<std::int64_t> {
    // With no row the result is nullopt; otherwise it is the first column of the first row.
    if (!statement.fetch()) return std::nullopt;
    return statement.get_int64(1);
  });
}

// If begin throws, no Transaction exists, so nothing is rolled back.
Transaction::Transaction(Connection& connection) : connection_(connection) { connection_.begin(); }

Transaction::~Transaction() {
  // Only a transaction that this object has not committed or rolled back is rolled back here, and
  // an Error from that is swallowed.
  if (!active_) return;
  try {
    connection_.rollback();
  } catch (const Error&) {
    // The connection is gone or broken; the server has ended the transaction.
  }
}

void Transaction::commit() {
  // Cleared before committing: a failed commit has already rolled back, so the destructor does not
  // try again.
  active_ = false;
  connection_.commit();
}

void Transaction::rollback() {
  active_ = false;
  connection_.rollback();
}

}  // namespace tolmira::odbc
