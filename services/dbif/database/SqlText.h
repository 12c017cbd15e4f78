#pragma once
// The routines that decide how a value of the services becomes part of a
// statement or of an audit entry. Every operation that writes values uses
// them, so that the same value is written the same way everywhere.
#include <cstddef>
#include <string>
#include <string_view>

#include "services/dbif/database/NTStatement.h"
#include "services/dbif/VoskRecords.h"

// The longest text that AppendSqlValue writes unless told otherwise.
inline constexpr std::size_t kMaxSqlValueChars = 255;

// Appends one value to an INSERT value list (no column name: ", ?") or to an
// UPDATE assignment list (", COLUMN = ?"). An empty value is written as NULL;
// any other value loses its apostrophes and double quotes, is cut to
// maxChars characters (255 unless a wider column is written) and is bound.
void AppendSqlValue(CNTStatement& statement, std::wstring_view column, std::wstring_view value,
                    std::size_t maxChars = kMaxSqlValueChars);

// The value that AppendSqlValue writes, for a statement that takes its
// values apart from its text: NULL for an empty value.
SqlValue StoredValue(std::wstring_view value, std::size_t maxChars = kMaxSqlValueChars);

// The month-first text of a date in local time, "MM/DD/YYYY hh:mm:ss AM",
// between '#' for an Access database and between apostrophes otherwise. Only
// for dates that are shown or kept as text: dates in statements are bound
// (DateValue).
std::wstring FormatDateLiteral(DBTYPE type, DBTIME when);

// Prepares an audit entry for DB_SetLog: CREATETIME now, TRANSID and ERRCODE
// 0, every text empty.
void InitLogInfo(tag_LOGINFO* entry);
