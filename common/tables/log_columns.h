#pragma once
// The columns of LOG, the audit log, in the order of the schema. The widths
// are those the services' audit entry keeps; the console keeps every text
// whole.
#include "common/tables/table_column.h"

namespace tolmira::tables::logs {

inline constexpr std::wstring_view kTable = L"LOG";

inline constexpr Column TRANSID{L"TRANSID", ColumnKind::number};
inline constexpr Column CREATETIME{L"CREATETIME", ColumnKind::date};
inline constexpr Column CLMACADD{L"CLMACADD", ColumnKind::text, 12};
inline constexpr Column SWPKGNAM{L"SWPKGNAM", ColumnKind::text, 128};
inline constexpr Column ACTION{L"ACTION", ColumnKind::text, 255};
inline constexpr Column USERID{L"USERID", ColumnKind::text, 129};
inline constexpr Column ERRCODE{L"ERRCODE", ColumnKind::number};
inline constexpr Column ERRDESC{L"ERRDESC", ColumnKind::text, 255};

inline constexpr Column kColumns[] = {
    TRANSID, CREATETIME, CLMACADD, SWPKGNAM, ACTION, USERID, ERRCODE, ERRDESC};

}  // namespace tolmira::tables::logs
