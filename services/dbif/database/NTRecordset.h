#pragma once
// CNTRecordset: one SELECT on a CNTDatabase, walked row by row. The base
// class runs statements that the caller writes and reads their columns with
// GetFieldValue; the table recordsets (NTTableRecordsets.h) derive from it
// and convert each row into a row record.
//
// Open reads the whole result into memory and closes the statement at once,
// so any cursor type behaves as a static cursor (a snapshot), and moving
// backwards or to the last row works on every engine.
//
// Calling order: construct with the handle's CNTDatabase; set m_strFilter
// and m_strSort when wanted; Open; while !IsEOF() read the row and MoveNext;
// Close. Used by one thread at a time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/odbc/result/cell.h"
#include "platform/text/bounded_copy.h"
#include "services/dbif/database/NTDatabase.h"
#include "services/dbif/database/NTStatement.h"

class CNTRecordset {
 public:
  // Cursor types of Open, as ODBC numbers them.
  static constexpr int keysetDriven = 0;
  static constexpr int staticCursor = 1;
  static constexpr int dynamicCursor = 2;
  static constexpr int forwardOnly = 3;

  // Results of the last fetch, as ODBC numbers them.
  static constexpr std::int16_t fetchSuccess = 0;
  static constexpr std::int16_t fetchNoData = 100;
  static constexpr std::int16_t fetchError = -1;

  explicit CNTRecordset(CNTDatabase* database);
  virtual ~CNTRecordset();
  CNTRecordset(const CNTRecordset&) = delete;
  CNTRecordset& operator=(const CNTRecordset&) = delete;

  // Runs the default SELECT (with m_strFilter and m_strSort), or the given
  // statement, and stands on the first row, already converted; 1 or 0. An
  // empty result opens with IsEOF() true. While open, Open does nothing and
  // returns 1. A statement that returns no columns fails, and the recordset
  // still counts as open.
  int Open(int cursorType);
  int Open(int cursorType, const CNTStatement& statement);
  void Close();
  bool IsOpen() const { return m_bOpen; }
  // True after the last row, on an empty result and after a failed move.
  bool IsEOF() const;

  // Moves by rows from the current row (0 fetches it again), to the next
  // or to the last row; 1 or 0. Moving off the rows is no failure: IsEOF()
  // becomes true.
  int Move(long rows);
  int MoveNext();
  int MoveLast();

  // The current row's column that the SQL text names, as text (NULL gives an
  // empty text). The column is found in the statement: the first place
  // where the name (letter case counts) stands as a word followed by a comma
  // or a blank; its number is one more than the commas before it.
  int GetFieldValue(const wchar_t* name, std::wstring& value);
  // The same into a fixed buffer, cut to fit.
  template <std::size_t N>
  int GetFieldValue(const wchar_t* name, wchar_t (&buffer)[N]) {
    std::wstring value;
    buffer[0] = L'\0';
    if (!GetFieldValue(name, value)) return 0;
    tolmira::text::copy_bounded(buffer, std::wstring_view(value));
    return 1;
  }

  const wchar_t* GetErrorText() const { return m_errorText.c_str(); }
  void SetErrorText(std::wstring_view text);

  // The statement that the last Open ran.
  const CNTStatement& GetSQL() const { return m_strSQL; }

  // WHERE condition of the default SELECT, with its values; empty by default.
  CNTStatement m_strFilter;
  // ORDER BY list of the default SELECT (column names only); empty by default.
  std::wstring m_strSort;

 protected:
  // Sets m_strSQL: the given statement, or (table recordsets) the default
  // SELECT. The base class writes nothing without a statement.
  virtual void GetDefaultSQL(const CNTStatement* statement);
  // Binds the result columns to the row record; 1 or 0. The base binds
  // nothing.
  virtual int BindColumns();
  // Converts the current row into the row record, after every fetch (also
  // when there is no current row). The base does nothing.
  virtual void ConvertRow();

  // The number of result columns and the current row's cells, one per
  // result column; null when there is no current row.
  std::size_t ResultColumnCount() const { return m_columnCount; }
  const tolmira::odbc::Row* CurrentRow() const;
  const std::wstring& ResultColumnName(std::size_t column) const;
  // Called by ConvertRow when a value cannot be converted: the fetch fails
  // with this text.
  void FailRow(std::wstring_view text);

  CNTDatabase* m_pDatabase;
  int m_nFields = 0;  // the number of bound columns
  CNTStatement m_strSQL;

 private:
  int OpenStatement(const CNTStatement* statement);
  int Fetch(long position);
  bool RequireStatement();

  bool m_bHasStatement = false;  // an Open has been tried
  bool m_bOpen = false;
  std::int16_t m_lastFetch = fetchNoData;
  std::size_t m_columnCount = 0;
  std::vector<std::wstring> m_columnNames;
  std::vector<tolmira::odbc::Row> m_rows;
  long m_position = -1;  // -1 before the first row, m_rows.size() after the last
  std::wstring m_errorText;
};
