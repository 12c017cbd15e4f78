/*
 * Runs a prepared ODBC statement through its handle. execute binds each Value into a
 * ParameterBuffer held by the State, runs the statement, and describes the result's columns on the
 * first run that has any. fetch then reads every column of the next row as UTF-16 text into the
 * State's row, which the getters and take_row hand out. The State outlives each run, so bound
 * buffers stay valid through SQLExecute and the read chunk is reused across fetches. The
 * connection keeps a list of live statements: the constructor adds this one, the destructor
 * removes it, and release cuts the link first, after which live_connection throws.
 */
#include "platform/odbc/statement/statement.h"

#include <algorithm>

#include "platform/odbc/connection_state.h"
#include "platform/odbc/result/cell.h"
#include "platform/odbc/statement/value_text.h"
#include "platform/text/format.h"
#include "platform/text/text.h"

namespace tolmira::odbc {
namespace {

// Characters read per SQLGetData call; longer texts take several calls.
constexpr std::size_t kChunkChars = 4096;

// The storage that one bound parameter points into; it must stay put until
// the statement has run.
struct ParameterBuffer {
  std::u16string text;
  std::int32_t int32 = 0;
  std::int64_t int64 = 0;
  double real = 0;
  SQL_TIMESTAMP_STRUCT timestamp{};
  // SQLBindParameter reads this: the text's byte length for text, SQL_NULL_DATA for NULL, and left
  // at 0 for the numeric and timestamp kinds.
  SQLLEN indicator = 0;
};

}  // namespace

struct Statement::State {
  detail::Handle handle;
  // One buffer for each `?`, replaced as a whole by each execute. Nothing resizes it between
  // binding and SQLExecute, because the driver holds pointers into its elements.
  std::vector<ParameterBuffer> parameters;
  // Empty until a run has described result columns; fetch returns false while it is empty.
  std::vector<std::wstring> names;
  std::vector<std::optional<std::wstring>> row;
  // Where SQLGetData writes a cell: allocated on the first fetch and kept,
  // since a listing reads hundreds of thousands of cells.
  std::u16string chunk;
  bool has_row = false;
  // Stays -1 for a run whose SQLRowCount call fails.
  std::int64_t rows_affected = -1;
};

namespace {

// Binds parameter `number` (from 1) to `buffer`, taking the C and SQL types from the Value's
// alternative. The defaults are those of text, so a NULL binds as a WVARCHAR of size 1 whose
// indicator alone says NULL.
void bind(const Connection::State& connection, SQLHSTMT statement, SQLUSMALLINT number, const Value& value,
          ParameterBuffer& buffer) {
  SQLSMALLINT c_type = SQL_C_WCHAR;
  SQLSMALLINT sql_type = SQL_WVARCHAR;
  SQLULEN size = 1;
  SQLSMALLINT digits = 0;
  SQLPOINTER data = buffer.text.data();
  SQLLEN length = 0;
  const auto bind_text = [&](std::wstring_view text) {
    // Drivers end a text at a NUL, so that "a\0b" would be stored as "a":
    // such a text is refused instead of being stored as another one.
    if (text.find(L'\0') != std::wstring_view::npos) {
      throw Error(sqlstate::kCharacterNotInRepertoire,
                  text::format(L"A text holds a NUL character (parameter %u), which the database cannot store",
                               static_cast<unsigned>(number)));
    }
    buffer.text = detail::to_sql(text);
    // Assigning the text may reallocate its storage, so the pointer taken before the assignment is
    // taken again.
    data = buffer.text.data();
    size = std::max<SQLULEN>(buffer.text.size(), 1);
    // Length counts bytes and size counts characters: "abc" gives size 3 and length 6, and an
    // empty text gives size 1 and length 0.
    length = static_cast<SQLLEN>(buffer.text.size() * sizeof(char16_t));
    buffer.indicator = length;
  };
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          buffer.indicator = SQL_NULL_DATA;
        } else if constexpr (std::is_same_v<T, std::wstring>) {
          bind_text(v);
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
          buffer.int32 = v;
          c_type = SQL_C_SLONG;
          sql_type = SQL_INTEGER;
          data = &buffer.int32;
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          buffer.int64 = v;
          c_type = SQL_C_SBIGINT;
          sql_type = SQL_BIGINT;
          data = &buffer.int64;
        } else if constexpr (std::is_same_v<T, double>) {
          buffer.real = v;
          c_type = SQL_C_DOUBLE;
          sql_type = SQL_DOUBLE;
          data = &buffer.real;
        } else if (!is_valid(v)) {
          throw Error(sqlstate::kBadDateTime,
                      text::format(L"Parameter %u is not a valid date and time", static_cast<unsigned>(number)));
        } else if (connection.dialect->engine() == Engine::sqlite) {
          // SQLite keeps a timestamp as text and compares it as text; the
          // driver would always write milliseconds ("...:58.000"), which
          // neither equals nor sorts with the seconds-only text of rows that
          // scripts write. The canonical text does both.
          bind_text(format_timestamp(v));
        } else {
          buffer.timestamp = {v.year, v.month, v.day, v.hour, v.minute, v.second, v.fraction};
          c_type = SQL_C_TYPE_TIMESTAMP;
          sql_type = SQL_TYPE_TIMESTAMP;
          // 19 is the width of "YYYY-MM-DD hh:mm:ss"; 29 adds a point and nine digits for the
          // nanosecond fraction, and digits is that fraction's scale.
          size = v.fraction == 0 ? 19 : 29;
          digits = v.fraction == 0 ? 0 : 9;
          data = &buffer.timestamp;
        }
      },
      value.variant());
  connection.check(SQLBindParameter(statement, number, SQL_PARAM_INPUT, c_type, sql_type, size, digits, data,
                                    length, &buffer.indicator),
                   SQL_HANDLE_STMT, statement);
}

// Reads one cell with repeated SQLGetData calls into `chunk`. While a call fills the chunk, all
// but its terminator slot is appended and the loop asks again; the last call's indicator gives the
// bytes left. Example: with 4096 characters (8192 bytes), a text of 5000 characters first reports
// 10000 bytes and yields 4095 characters, then reports 1810 bytes, giving 905 more.
std::optional<std::wstring> read_column(const Connection::State& connection, SQLHSTMT statement,
                                        SQLUSMALLINT number, std::u16string& chunk) {
  // Most cells fit the chunk and are converted straight from it; a longer
  // one is gathered in `value` first.
  std::u16string value;
  const auto chunk_bytes = static_cast<SQLLEN>(chunk.size() * sizeof(char16_t));
  for (;;) {
    SQLLEN indicator = 0;
    const SQLRETURN rc = SQLGetData(statement, number, SQL_C_WCHAR, chunk.data(), chunk_bytes, &indicator);
    // SQL_NO_DATA ends the cell with whatever has been gathered, an empty text if nothing.
    if (rc == SQL_NO_DATA) break;
    connection.check(rc, SQL_HANDLE_STMT, statement);
    if (indicator == SQL_NULL_DATA) return std::nullopt;
    if (rc == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator >= chunk_bytes)) {
      value.append(chunk.data(), chunk.size() - 1);  // the driver kept room for the terminator
      continue;
    }
    const std::u16string_view last(chunk.data(),
                                   std::min(static_cast<std::size_t>(indicator) / sizeof(char16_t), chunk.size() - 1));
    // The common case converts straight from the chunk, without copying into `value`.
    if (value.empty()) return text::from_utf16(last);
    value.append(last);
    break;
  }
  return text::from_utf16(value);
}

}  // namespace

// The statement joins the connection's list only after the prepare has succeeded, so a constructor
// that throws leaves no entry behind.
Statement::Statement(Connection& connection, std::wstring_view sql)
    : connection_(&connection), state_(std::make_unique<State>()) {
  const Connection::State& conn = live_connection();
  state_->handle = detail::Handle(SQL_HANDLE_STMT, conn.dbc());
  conn.check(detail::prepare(state_->handle.get(), sql, conn.text_api), SQL_HANDLE_STMT, state_->handle.get());
  connection.state_->statements.push_back(this);
}

Statement::~Statement() {
  // A null connection_ means release already ran and the connection has dropped this statement
  // from its list.
  if (connection_ == nullptr) return;
  std::vector<Statement*>& live = connection_->state_->statements;
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

Connection::State& Statement::live_connection() const {
  if (connection_ == nullptr || !connection_->state_->is_open()) {
    throw Error(sqlstate::kNoConnection, L"The connection of this statement is closed");
  }
  return *connection_->state_;
}

void Statement::release() noexcept {
  // close runs first, while the handle it frees the cursor on still exists.
  close();
  state_->handle.reset();
  connection_ = nullptr;
}

// Checks the connection and its transaction, closes any earlier cursor, drops the old bindings,
// binds fresh buffers, then runs. SQL_NO_DATA counts as success; in ODBC it is what a searched
// UPDATE or DELETE that matches no row returns.
void Statement::execute(const std::vector<Value>& parameters) {
  Connection::State& conn = live_connection();
  conn.require_transaction_not_rolled_back();
  SQLHSTMT statement = state_->handle.get();
  close();
  state_->rows_affected = -1;
  // Unbinding comes before assign replaces the buffers that the old bindings point into.
  conn.check(SQLFreeStmt(statement, SQL_RESET_PARAMS), SQL_HANDLE_STMT, statement);
  state_->parameters.assign(parameters.size(), ParameterBuffer{});
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    bind(conn, statement, static_cast<SQLUSMALLINT>(i + 1), parameters[i], state_->parameters[i]);
  }
  SQLRETURN rc = SQL_ERROR;
  {
    const detail::RunningStatement running(conn, statement);
    rc = SQLExecute(statement);
  }
  if (!detail::succeeded(rc) && rc != SQL_NO_DATA) throw conn.execution_error(rc, statement);

  SQLLEN rows = -1;
  if (detail::succeeded(SQLRowCount(statement, &rows))) state_->rows_affected = rows;
  // A run whose result had no columns leaves names empty, so the next run describes the result
  // again.
  if (!state_->names.empty()) return;  // described by an earlier run
  SQLSMALLINT columns = 0;
  conn.check(SQLNumResultCols(statement, &columns), SQL_HANDLE_STMT, statement);
  for (SQLSMALLINT i = 1; i <= columns; ++i) {
    std::wstring name;
    conn.check(detail::column_name(statement, static_cast<SQLUSMALLINT>(i), conn.text_api, name), SQL_HANDLE_STMT,
               statement);
    state_->names.push_back(std::move(name));
  }
}

bool Statement::fetch() {
  const Connection::State& conn = live_connection();
  // Cleared before anything can throw, so a failed fetch leaves no current row.
  state_->has_row = false;
  state_->row.clear();
  // A result with no columns returns false without calling the driver.
  if (state_->names.empty()) return false;
  SQLHSTMT statement = state_->handle.get();
  const SQLRETURN rc = SQLFetch(statement);
  if (rc == SQL_NO_DATA) return false;
  conn.check(rc, SQL_HANDLE_STMT, statement);
  if (state_->chunk.empty()) state_->chunk.resize(kChunkChars);
  for (std::size_t i = 1; i <= state_->names.size(); ++i) {
    state_->row.push_back(read_column(conn, statement, static_cast<SQLUSMALLINT>(i), state_->chunk));
  }
  state_->has_row = true;
  return true;
}

std::vector<std::optional<std::wstring>> Statement::take_row() {
  if (!state_->has_row) throw Error(sqlstate::kNoCurrentRow, L"There is no current row");
  state_->has_row = false;
  std::vector<std::optional<std::wstring>> row = std::move(state_->row);
  state_->row.clear();
  // The moved-from row is left empty but given the same capacity, so the next fetch pushes its
  // cells without reallocating.
  state_->row.reserve(row.size());
  return row;
}

void Statement::close() noexcept {
  // The return code is ignored because close is noexcept; SQL_CLOSE ends the cursor but keeps the
  // prepared statement.
  if (state_->handle) SQLFreeStmt(state_->handle.get(), SQL_CLOSE);
  state_->has_row = false;
  state_->row.clear();
}

std::int64_t Statement::rows_affected() const { return state_->rows_affected; }

std::size_t Statement::column_count() const { return state_->names.size(); }

const std::wstring& Statement::column_name(std::size_t position) const {
  // position_of throws kNoSuchColumn for a position outside 1..n, so at's own range check is not
  // what reports it.
  return state_->names.at(position_of(Column(position)) - 1);
}

std::optional<std::size_t> Statement::find_column(std::wstring_view name) const {
  for (std::size_t i = 0; i < state_->names.size(); ++i) {
    // Linear and ignoring case; for duplicate names the first one wins.
    if (text::iequals(state_->names[i], name)) return i + 1;
  }
  return std::nullopt;
}

std::size_t Statement::position_of(const Column& column) const {
  if (const auto* name = std::get_if<std::wstring_view>(&column.variant())) {
    if (const std::optional<std::size_t> position = find_column(*name)) return *position;
    throw Error(sqlstate::kNoSuchColumn, text::format(L"The column '%s' is not in the result", *name));
  }
  const std::size_t position = std::get<std::size_t>(column.variant());
  // Column(int) maps a negative position to 0, so -1 is refused here like 0 or n+1.
  if (position < 1 || position > state_->names.size()) {
    throw Error(sqlstate::kNoSuchColumn,
                text::format(L"Column %u is not in the result of %u columns", static_cast<unsigned>(position),
                             static_cast<unsigned>(state_->names.size())));
  }
  return position;
}

const std::optional<std::wstring>& Statement::cell(const Column& column) const {
  // The column is checked before the row, so a wrong column is reported even when there is no
  // current row.
  const std::size_t position = position_of(column);
  if (!state_->has_row) throw Error(sqlstate::kNoCurrentRow, L"There is no current row");
  return state_->row[position - 1];
}

std::optional<std::wstring> Statement::get_text(Column column) const { return cell(column); }

std::optional<std::int64_t> Statement::get_int64(Column column) const {
  // The column's name goes with the text to the conversion; position_of runs again inside cell.
  return cell_int64(column_name(position_of(column)), cell(column));
}

std::optional<std::int32_t> Statement::get_int32(Column column) const {
  return cell_int32(column_name(position_of(column)), cell(column));
}

std::optional<double> Statement::get_double(Column column) const {
  return cell_double(column_name(position_of(column)), cell(column));
}

std::optional<Timestamp> Statement::get_timestamp(Column column) const {
  return cell_timestamp(column_name(position_of(column)), cell(column));
}

}  // namespace tolmira::odbc
