#pragma once
// The columns of PENDING, the pending updates, in the order of the schema.
// The widths are those the services' pending row keeps; the console keeps
// every text whole. ORDER is a keyword: statements write it in double quotes
// (sql_name).
#include "common/tables/table_column.h"

namespace tolmira::tables::pending {

inline constexpr std::wstring_view kTable = L"PENDING";

inline constexpr Column CLMACADD{L"CLMACADD", ColumnKind::text, 12};
inline constexpr Column SWPKGNAM{L"SWPKGNAM", ColumnKind::text, 128};
inline constexpr Column ORDER{L"ORDER", ColumnKind::number};
inline constexpr Column UPDTYPE{L"UPDTYPE", ColumnKind::text, 12};
inline constexpr Column SCHDATETIME{L"SCHDATETIME", ColumnKind::date};
inline constexpr Column CRTDATETIME{L"CRTDATETIME", ColumnKind::date};
inline constexpr Column CRTUSER{L"CRTUSER", ColumnKind::text, 128};
inline constexpr Column LCDATETIME{L"LCDATETIME", ColumnKind::date};
inline constexpr Column LCUSER{L"LCUSER", ColumnKind::text, 128};
inline constexpr Column STATUS{L"STATUS", ColumnKind::text, 50};
inline constexpr Column ERRDESC{L"ERRDESC", ColumnKind::text, 255};
inline constexpr Column MAXPOST{L"MAXPOST", ColumnKind::number};
inline constexpr Column TIMESTRIED{L"TIMESTRIED", ColumnKind::number};
inline constexpr Column SUSPENDTILL{L"SUSPENDTILL", ColumnKind::date};
inline constexpr Column ERRCODE{L"ERRCODE", ColumnKind::number};
inline constexpr Column PARAM1{L"PARAM1", ColumnKind::text, 128};
inline constexpr Column PARAM2{L"PARAM2", ColumnKind::text, 128};
inline constexpr Column PARAM3{L"PARAM3", ColumnKind::text, 128};
inline constexpr Column PARAM4{L"PARAM4", ColumnKind::text, 128};
inline constexpr Column PARAM5{L"PARAM5", ColumnKind::text, 128};

inline constexpr Column kColumns[] = {
    CLMACADD, SWPKGNAM, ORDER, UPDTYPE, SCHDATETIME, CRTDATETIME, CRTUSER, LCDATETIME, LCUSER, STATUS, ERRDESC,
    MAXPOST, TIMESTRIED, SUSPENDTILL, ERRCODE, PARAM1, PARAM2, PARAM3, PARAM4, PARAM5};

}  // namespace tolmira::tables::pending
