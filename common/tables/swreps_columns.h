#pragma once
// The columns of SWREPS, the software repositories, in the order of the
// schema. The widths are those the services' repository record keeps; the
// console keeps every text whole.
#include "common/tables/table_column.h"

namespace tolmira::tables::swreps {

inline constexpr std::wstring_view kTable = L"SWREPS";

inline constexpr Column SWREPID{L"SWREPID", ColumnKind::number};
inline constexpr Column SWREPNAME{L"SWREPNAME", ColumnKind::text, 128};
inline constexpr Column SWREPPATH{L"SWREPPATH", ColumnKind::text, 383};
inline constexpr Column SWREPUSR{L"SWREPUSR", ColumnKind::text, 128};
inline constexpr Column SWREPPWD{L"SWREPPWD", ColumnKind::text, 128};
inline constexpr Column FTPPATH{L"FTPPATH", ColumnKind::text, 512};
inline constexpr Column FTPUSR{L"FTPUSR", ColumnKind::text, 128};
inline constexpr Column FTPPWD{L"FTPPWD", ColumnKind::text, 128};

inline constexpr Column kColumns[] = {
    SWREPID, SWREPNAME, SWREPPATH, SWREPUSR, SWREPPWD, FTPPATH, FTPUSR, FTPPWD};

}  // namespace tolmira::tables::swreps
