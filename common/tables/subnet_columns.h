#pragma once
// The columns of SUBNET, the subnets and the repository that serves each,
// in the order of the schema. The widths are those the services' subnet
// row keeps; the console keeps every text whole.
#include "common/tables/table_column.h"

namespace tolmira::tables::subnet {

inline constexpr std::wstring_view kTable = L"SUBNET";

inline constexpr Column SUBNET{L"SUBNET", ColumnKind::text, 15};
inline constexpr Column SUBNETDS{L"SUBNETDS", ColumnKind::text, 255};
inline constexpr Column SUBNETMASK{L"SUBNETMASK", ColumnKind::text, 15};
inline constexpr Column IP{L"IP", ColumnKind::text, 15};
inline constexpr Column SWREPID{L"SWREPID", ColumnKind::number};

inline constexpr Column kColumns[] = {
    SUBNET, SUBNETDS, SUBNETMASK, IP, SWREPID};

}  // namespace tolmira::tables::subnet
