#pragma once
// A connection to the system's database through the unixODBC driver manager.
//
// Two engines are supported, told apart by the driver: SQLite (sqliteodbc)
// and PostgreSQL (psqlodbc). A SQLite connection runs in WAL mode (a file
// that another connection holds as it connects is switched by a later
// connect), and connecting to a file that does not exist fails instead of
// creating it. On both, a connect to a server that does not answer and a
// statement that waits for another connection's lock give up after a
// timeout instead of hanging.
//
// A Connection and its statements are used by one thread at a time (but for
// cancel()). Every failure throws odbc::Error.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/odbc/dialect.h"
#include "platform/odbc/statement/value.h"

namespace tolmira::odbc {

class Statement;
class KeptStatement;

struct ConnectOptions {
  // How long a statement waits for a lock that another connection holds
  // before it fails with a busy error (Dialect::is_busy): SQLite's busy
  // timeout, PostgreSQL's lock_timeout.
  std::chrono::milliseconds busy_timeout{5000};
  // How long a connect waits for a PostgreSQL server (whole seconds, at
  // least 2): one that accepts the connection and never answers would
  // otherwise hold it for ever.
  std::chrono::seconds connect_timeout{10};
};

class Connection {
 public:
  Connection();
  explicit Connection(std::wstring_view connection_string, const ConnectOptions& options = {});
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Connects (disconnecting first when open). The connection string names
  // the driver with Driver= (or a DSN), the SQLite file with Database=.
  void connect(std::wstring_view connection_string, const ConnectOptions& options = {});
  // Rolls back an open transaction, frees the statements' handles and
  // disconnects. Statements of this connection fail from then on.
  void disconnect() noexcept;
  bool is_open() const;
  // From another thread than the one using the connection: cancels the
  // statement that runs on it now, if any, which then fails soon
  // (PostgreSQL's server ends it; on SQLite its wait for another
  // connection's lock ends at once, and its run within a few thousand steps
  // of SQLite's virtual machine, the statement failing as cancelled; one
  // long step, such as a COUNT(*) over a whole table, runs to its end
  // first). On SQLite a cancelled statement that writes ends its whole
  // transaction (see begin()). Statements run later are not affected.
  void cancel() noexcept;

  // The engine and its dialect; throw when not open.
  Engine engine() const;
  const Dialect& dialect() const;
  // How the database folds the letters of case-insensitive texts
  // (Dialect::key_folding): asked at the first call, kept until disconnect.
  KeyFolding key_folding();

  // Transactions: begin switches autocommit off, commit and rollback end the
  // transaction and switch it back on. A failed commit rolls back, ends the
  // transaction and throws. SQLite rolls a whole transaction back by itself
  // when a statement of it is cancelled, fails for INSERT OR ROLLBACK, or
  // meets a full disk, an I/O error or a lack of memory: that statement's
  // error then ends with a record of SQLSTATE 40000 (transaction rolled
  // back), and until rollback (or commit, which then throws) ends the
  // transaction, its statements fail with 40000 too. PostgreSQL rolls back
  // only the failed statement.
  void begin();
  void commit();
  void rollback();
  bool in_transaction() const;

  // The statement of this text, kept prepared on this connection for its
  // next run (statement/kept_statements.h); throws odbc::Error.
  KeptStatement keep(std::wstring_view sql);
  // The number of texts whose statements are kept prepared now.
  std::size_t kept_statements() const;

  // Runs one statement with its parameters; returns the rows affected (-1
  // when the driver does not know). A SELECT, INSERT, UPDATE or DELETE runs
  // on its kept statement; any other statement (a table's definition, a
  // setting) on one of its own, after which no statement stays kept, since
  // it may have changed what they read.
  std::int64_t execute(std::wstring_view sql, const std::vector<Value>& parameters = {});
  // The first column of the first row as a number; nullopt for no row or NULL.
  std::optional<std::int64_t> query_int64(std::wstring_view sql, const std::vector<Value>& parameters = {});

  struct State;

 private:
  friend class Statement;
  // Runs the statement (kept or of its own, as execute says) and reads its
  // outcome with `read`.
  template <typename Read>
  auto run(std::wstring_view sql, const std::vector<Value>& parameters, Read&& read);

  std::unique_ptr<State> state_;
};

// Begins a transaction and rolls it back when it goes out of scope without
// commit().
class Transaction {
 public:
  explicit Transaction(Connection& connection);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void commit();
  void rollback();

 private:
  Connection& connection_;
  bool active_ = true;
};

}  // namespace tolmira::odbc
