#pragma once
// The columns of CLSWPKGS, the packages sent to each client, in the order
// of the schema. The widths are those the services' history row keeps; the
// console keeps every text whole.
#include "common/tables/table_column.h"

namespace tolmira::tables::clswpkgs {

inline constexpr std::wstring_view kTable = L"CLSWPKGS";

inline constexpr Column CLMACADD{L"CLMACADD", ColumnKind::text, 12};
inline constexpr Column SWPKGNAM{L"SWPKGNAM", ColumnKind::text, 128};
inline constexpr Column TRANSID{L"TRANSID", ColumnKind::number};
inline constexpr Column SENDTIME{L"SENDTIME", ColumnKind::date};

inline constexpr Column kColumns[] = {
    CLMACADD, SWPKGNAM, TRANSID, SENDTIME};

}  // namespace tolmira::tables::clswpkgs
