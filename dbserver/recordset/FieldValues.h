#pragma once
// Putting a caller's value into a column of the row being added or edited:
// an empty text, or a date that is not valid, is stored as NULL.
#include <string>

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
