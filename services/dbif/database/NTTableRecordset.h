#pragma once
// CNTTableRecordset: the common part of the recordsets that are bound to one
// table or one fixed join. A derived class names its default SELECT and
// binds the SELECT's columns, in order, to the fields of its row record
// (m_rec); every fetch then converts the current row into the record:
//
// - a text column is cut to its field's width (terminator included);
// - an integer column becomes the 32-bit number, 0 for NULL;
// - a date column becomes a DBTIME in local time, kNoDate for NULL;
// - with no current row every field is empty, 0 or kNoDate.
//
// A value that is no number (or no date) for its integer (or date) field
// makes the fetch fail with a text that names the column.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/tables/table_column.h"
#include "platform/odbc/result/column_binding.h"
#include "services/dbif/database/NTRecordset.h"
#include "services/dbif/VoskRecords.h"

class CNTTableRecordset : public CNTRecordset {
 public:
  using CNTRecordset::CNTRecordset;

 protected:
  // The SELECT of the table's columns, without filter or sort.
  virtual std::wstring_view DefaultSelect() const = 0;
  // The word that joins m_strFilter to the default SELECT: "Where", or
  // "and" for a SELECT that has a WHERE clause of its own.
  virtual std::wstring_view FilterJoin() const { return L"Where"; }
  // Binds the columns of the default SELECT, in order, with BindText,
  // BindLong and BindDate.
  virtual void BindFields() = 0;

  template <std::size_t N>
  void BindText(wchar_t (&field)[N]) {
    BindText(field, N);
  }
  void BindText(wchar_t* field, std::size_t width);
  void BindLong(std::int32_t& field);
  void BindDate(DBTIME& field);
  // Binds each field of a column list (common/tables) of the record: a text
  // to its column's width and terminator, a date as a date, any other
  // column as a number.
  template <class Fields, class Record>
  void BindRecord(const Fields& fields, Record& record) {
    tolmira::tables::for_each_field(fields, [&](const auto& field) { Bind(field.column, record.*field.member); });
  }

  // The statement given to Open unchanged (filter and sort unused), or the
  // default SELECT followed by " Where " (or " and ") and the filter, and by
  // " Order by " and the sort.
  void GetDefaultSQL(const CNTStatement* statement) override;
  int BindColumns() override;
  void ConvertRow() override;

 private:
  template <std::size_t N>
  void Bind(const tolmira::tables::Column& column, wchar_t (&field)[N]) {
    BindText(field, column.width + 1);
  }
  void Bind(const tolmira::tables::Column& column, std::int32_t& field);

  std::vector<tolmira::odbc::ColumnBinding> m_bindings;
};
