#pragma once
// The columns of DEFSWPKG, the default packages of the default images, in
// the order of the schema. The width is the one the services' package row
// keeps; the console keeps every text whole.
#include "common/tables/table_column.h"

namespace tolmira::tables::defswpkg {

inline constexpr std::wstring_view kTable = L"DEFSWPKG";

inline constexpr Column SEQUENCE{L"SEQUENCE", ColumnKind::number};
inline constexpr Column SWPKGNAME{L"SWPKGNAME", ColumnKind::text, 128};
inline constexpr Column DEFIMGNUM{L"DEFIMGNUM", ColumnKind::number};

inline constexpr Column kColumns[] = {
    SEQUENCE, SWPKGNAME, DEFIMGNUM};

}  // namespace tolmira::tables::defswpkg
