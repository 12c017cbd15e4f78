#pragma once
// The columns of ERRCODE, the texts of the audit log's error codes, in the
// order of the schema. Only the console reads them; it keeps every text
// whole, so the widths are the schema's.
#include "common/tables/table_column.h"

namespace tolmira::tables::errcode {

inline constexpr std::wstring_view kTable = L"ERRCODE";

inline constexpr Column ERRCODE{L"ERRCODE", ColumnKind::number};
inline constexpr Column ERRSDESC{L"ERRSDESC", ColumnKind::text, 255};
inline constexpr Column ERRLDESC{L"ERRLDESC", ColumnKind::text, 255};

inline constexpr Column kColumns[] = {ERRCODE, ERRSDESC, ERRLDESC};

}  // namespace tolmira::tables::errcode
