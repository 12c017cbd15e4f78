#pragma once
// The columns of DEFIMAGE, the default images, in the order of the schema.
// The widths are those the services' default image record keeps; the
// console keeps every text whole.
#include "common/tables/table_column.h"

namespace tolmira::tables::defimage {

inline constexpr std::wstring_view kTable = L"DEFIMAGE";

inline constexpr Column DEFIMGNUM{L"DEFIMGNUM", ColumnKind::number};
inline constexpr Column MEDIASIZE{L"MEDIASIZE", ColumnKind::number};
inline constexpr Column IMAGENAME{L"IMAGENAME", ColumnKind::text, 128};
inline constexpr Column GROUP1{L"GROUP1", ColumnKind::text, 128};
inline constexpr Column GROUP2{L"GROUP2", ColumnKind::text, 128};
inline constexpr Column GROUP3{L"GROUP3", ColumnKind::text, 128};
inline constexpr Column OS{L"OS", ColumnKind::text, 16};

inline constexpr Column kColumns[] = {
    DEFIMGNUM, MEDIASIZE, IMAGENAME, GROUP1, GROUP2, GROUP3, OS};

}  // namespace tolmira::tables::defimage
