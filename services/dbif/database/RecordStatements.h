#pragma once
// INSERT and UPDATE statements written from a row record through its column
// list (common/tables): each field the caller picks becomes one value, in
// the list's order, so that no operation names a record's columns again.
//
//   CNTStatement sql = InsertStatement(clients::kTable, clients::CLMACADD.name, mac, kFields, info,
//                                      tolmira::tables::all_but(clients::CLMACADD));
//
// A text goes through AppendSqlValue (NULL when empty, without quotes, cut
// to 255 characters or to its column's width when that is wider), a date is
// bound as DateValue and any other field as its number.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "common/tables/table_column.h"
#include "platform/text/bounded_copy.h"
#include "services/dbif/database/NTStatement.h"
#include "services/dbif/database/SqlText.h"

// Appends ", value" (or ", COLUMN = value" when named) for each picked field.
template <class Fields, class Record, class Pick>
void AppendFieldValues(CNTStatement& sql, const Fields& fields, const Record& record, bool named, Pick pick) {
  using tolmira::tables::ColumnKind;
  tolmira::tables::for_each_field(fields, [&](const auto& field) {
    if (!pick(field.column)) return;
    const std::wstring name = named ? tolmira::tables::sql_name(field.column) : std::wstring();
    const auto& value = record.*field.member;
    if constexpr (std::is_array_v<std::remove_cvref_t<decltype(value)>>) {
      AppendSqlValue(sql, name, tolmira::text::field_view(value), std::max(kMaxSqlValueChars, field.column.width));
    } else {
      sql.Append(L", ");
      if (named) sql.Append(name).Append(L" = ");
      if (field.column.kind == ColumnKind::date) {
        sql.AppendValue(DateValue(value));
      } else {
        sql.AppendValue(static_cast<std::int32_t>(value));
      }
    }
  });
}

// "Insert into TABLE (KEY,COLUMN,...) Values (?, ...)": the key's value
// bound as it is, then each picked field.
template <class Fields, class Record, class Pick>
CNTStatement InsertStatement(std::wstring_view table, std::wstring_view key, SqlValue keyValue, const Fields& fields,
                             const Record& record, Pick pick) {
  std::wstring names(key);
  tolmira::tables::for_each_field(fields, [&](const auto& field) {
    if (pick(field.column)) names.append(L",").append(tolmira::tables::sql_name(field.column));
  });
  CNTStatement sql(L"Insert into " + std::wstring(table) + L" (" + names + L") Values (");
  sql.AppendValue(std::move(keyValue));
  AppendFieldValues(sql, fields, record, false, pick);
  sql.Append(L")");
  return sql;
}

// "Update TABLE Set COLUMN = ?, ... Where " and the condition: each picked
// field after the assignments already in `assignments` (", NAME = ?" each).
template <class Fields, class Record, class Pick>
CNTStatement UpdateStatement(std::wstring_view table, CNTStatement assignments, const Fields& fields,
                             const Record& record, Pick pick, const CNTStatement& condition) {
  AppendFieldValues(assignments, fields, record, true, pick);
  CNTStatement sql(L"Update " + std::wstring(table) + L" Set " + assignments.Text().substr(2), assignments.Values());
  sql.Append(L" Where ").AppendStatement(condition);
  return sql;
}
