#pragma once
// Putting a caller's value into a column of the row being added or edited:
// an empty text, or a date that is not valid, is stored as NULL.
#include <string>
#include <type_traits>

#include "common/tables/table_column.h"
#include "dbserver/recordset/Recordset.h"
#include "platform/time/datetime.h"

inline void SetTextOrNull(Recordset& set, std::wstring& column, const std::wstring& value) {
  if (value.empty()) {
    set.SetFieldNull(&column);
  } else {
    column = value;
  }
}

inline void SetDateOrNull(Recordset& set, tolmira::time::DateTime& column, const tolmira::time::DateTime& value) {
  if (value.is_valid()) {
    column = value;
  } else {
    set.SetFieldNull(&column);
  }
}

// Sets each field of the row being added or edited from the record's field
// bound to the same column (their column lists, common/tables), for the
// columns pick takes: a text through SetTextOrNull, a number or flag as it is.
template <class RowFields, class Row, class InfoFields, class Info, class Pick>
void SetFieldsFrom(const RowFields& row_fields, Row& row, const InfoFields& info_fields, const Info& info, Pick pick) {
  tolmira::tables::for_each_column_pair(
      row_fields, row, info_fields, info,
      [&]<class Field>(const tolmira::tables::Column& column, Field& field, const Field& value) {
        if (!pick(column)) return;
        if constexpr (std::is_same_v<Field, std::wstring>) {
          SetTextOrNull(row, field, value);
        } else {
          field = value;
        }
      });
}
