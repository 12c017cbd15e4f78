/*
 * Runs a SELECT once, reads its whole result into memory, and then moves a cursor over those rows.
 * OpenStatement fetches the rows and lands on the first one. Fetch clamps every move to the range
 * from -1 to the row count and records in m_lastFetch whether a row is current. GetFieldValue
 * finds a column by its name in the SQL text and reads it from the current row.
 */
#include "services/dbif/database/NTRecordset.h"

#include <algorithm>
#include <cwctype>
#include <exception>

#include "platform/odbc/result/result_reader.h"
#include "services/dbif/operations/VoskErrorText.h"

namespace {

constexpr const wchar_t* kInvalidStatementHandle = L"Invalid SQL statement handle";

bool IsWordCharacter(wchar_t c) { return std::iswalnum(static_cast<wint_t>(c)) != 0 || c == L'_'; }

// The number (from 1) of the result column that the SQL text names `name`:
// the first place where the name stands as a word, followed by a comma or a
// blank, counts; its number is one more than the commas before it.
std::size_t ColumnNumberInText(std::wstring_view sql, std::wstring_view name) {
  for (std::size_t at = sql.find(name); at != std::wstring_view::npos; at = sql.find(name, at + 1)) {
    const std::size_t after = at + name.size();
    const bool starts_word = at == 0 || !IsWordCharacter(sql[at - 1]);
    const bool ends_word =
        after < sql.size() && (sql[after] == L',' || std::iswspace(static_cast<wint_t>(sql[after])) != 0);
    if (starts_word && ends_word) {
      // For the pending SELECT, the name SWPKGNAM is first found after "PENDING." with a comma
      // after it; one comma stands before it, so it is column 2.
      return 1 + static_cast<std::size_t>(std::count(sql.begin(), sql.begin() + static_cast<long>(at), L','));
    }
  }
  return 0;
}

}  // namespace

CNTRecordset::CNTRecordset(CNTDatabase* database) : m_pDatabase(database) {}

CNTRecordset::~CNTRecordset() = default;

void CNTRecordset::GetDefaultSQL(const CNTStatement* statement) {
  if (statement != nullptr) m_strSQL = *statement;
}

int CNTRecordset::BindColumns() { return 1; }

void CNTRecordset::ConvertRow() {}

void CNTRecordset::SetErrorText(std::wstring_view text) { m_errorText = LimitErrorText(text); }

// Every cursor type reads the same snapshot, so the type only documents
// what the caller asks for.
int CNTRecordset::Open(int /*cursorType*/) { return OpenStatement(nullptr); }

int CNTRecordset::Open(int /*cursorType*/, const CNTStatement& statement) { return OpenStatement(&statement); }

int CNTRecordset::OpenStatement(const CNTStatement* statement) {
  // An open recordset is not run again, and any statement given is ignored until Close.
  if (m_bOpen) return 1;
  tolmira::odbc::Connection* connection = m_pDatabase != nullptr ? m_pDatabase->GetConnection() : nullptr;
  if (connection == nullptr) {
    SetErrorText(L"Invalid database handle");
    return 0;
  }
  m_bHasStatement = true;
  m_rows.clear();
  m_columnNames.clear();
  m_columnCount = 0;
  m_position = -1;
  m_lastFetch = fetchNoData;
  GetDefaultSQL(statement);
  try {
    tolmira::odbc::ResultReader result(*connection, m_strSQL.Text(), m_strSQL.Values());
    // Counted as open as soon as the reader exists, so even when a later step here fails, only
    // Close lets the next Open run a statement.
    m_bOpen = true;
    m_columnCount = result.column_count();
    if (m_columnCount == 0) {
      SetErrorText(L"CNTRecordset cann't open non-SELECT statment, please use CNTDatabase instead");
      return 0;
    }
    m_columnNames = result.column_names();
    if (!BindColumns()) {
      SetErrorText(L"Fail to bind columns data with application variables");
      return 0;
    }
    m_rows = result.read_rows(m_columnCount);
  } catch (const std::exception& error) {
    m_errorText = ExceptionText(error);
    m_rows.clear();
    m_lastFetch = fetchError;
    return 0;
  }
  // Lands on the first row. An empty result leaves the recordset at its end, so IsEOF is true.
  return Fetch(0);
}

void CNTRecordset::Close() {
  if (!m_bHasStatement) {
    SetErrorText(kInvalidStatementHandle);
    return;
  }
  if (!m_bOpen) return;
  m_rows.clear();
  m_position = -1;
  m_lastFetch = fetchNoData;
  m_bOpen = false;
}

bool CNTRecordset::IsEOF() const { return m_lastFetch != fetchSuccess; }

bool CNTRecordset::RequireStatement() {
  if (!m_bHasStatement) {
    SetErrorText(kInvalidStatementHandle);
    return false;
  }
  // A closed recordset also marks the fetch failed, so IsEOF is true after the error.
  if (!m_bOpen) {
    SetErrorText(L"Invalid cursor state: the recordset is not open");
    m_lastFetch = fetchError;
    return false;
  }
  return true;
}

int CNTRecordset::Fetch(long position) {
  const long count = static_cast<long>(m_rows.size());
  // With 3 rows, moving 5 from row 0 stops at 3, past the end with no current row; one step back
  // from there lands on row 2.
  m_position = std::clamp(position, -1L, count);
  m_lastFetch = m_position >= 0 && m_position < count ? fetchSuccess : fetchNoData;
  ConvertRow();
  // The lines above set only success or no data, so only a ConvertRow that calls FailRow can make
  // this 0.
  return m_lastFetch == fetchError ? 0 : 1;
}

int CNTRecordset::Move(long rows) {
  if (!RequireStatement()) return 0;
  return Fetch(m_position + rows);
}

int CNTRecordset::MoveNext() { return Move(1); }

int CNTRecordset::MoveLast() {
  if (!RequireStatement()) return 0;
  // On an empty result this fetches position 0, which is past the end, so there is no current row.
  return Fetch(m_rows.empty() ? 0 : static_cast<long>(m_rows.size()) - 1);
}

const tolmira::odbc::Row* CNTRecordset::CurrentRow() const {
  return m_lastFetch == fetchSuccess ? &m_rows[static_cast<std::size_t>(m_position)] : nullptr;
}

// Column numbers start at 1; at() throws std::out_of_range for 0 or for a number past the last
// column.
const std::wstring& CNTRecordset::ResultColumnName(std::size_t column) const { return m_columnNames.at(column - 1); }

void CNTRecordset::FailRow(std::wstring_view text) {
  SetErrorText(text);
  m_lastFetch = fetchError;
}

int CNTRecordset::GetFieldValue(const wchar_t* name, std::wstring& value) {
  // Cleared first, so every failure below leaves the value empty.
  value.clear();
  if (!m_bHasStatement) {
    SetErrorText(kInvalidStatementHandle);
    return 0;
  }
  if (name == nullptr) {
    SetErrorText(L"Field name is null");
    return 0;
  }
  if (*name == L'\0') {
    SetErrorText(L"Field name is blank");
    return 0;
  }
  if (m_strSQL.IsEmpty()) {
    SetErrorText(L"There is not SQL resultset");
    return 0;
  }
  // The column is found in the SQL text, not among the result's column names, so the name must
  // appear in the statement as a word.
  const std::size_t column = ColumnNumberInText(m_strSQL.Text(), name);
  if (column == 0 || column > m_columnCount) {
    SetErrorText(L"The required column is not in return column(s)");
    return 0;
  }
  const tolmira::odbc::Row* row = CurrentRow();
  if (row == nullptr) {
    SetErrorText(L"Invalid cursor state: there is no current row");
    return 0;
  }
  // A NULL column reads as an empty string, the same as an empty text.
  value = (*row)[column - 1].value_or(std::wstring());
  return 1;
}
