#pragma once
// The columns of RTPEND, the real-time commands, in the order of the
// schema. The widths are those the services' command row keeps; the console
// keeps every text whole.
#include "common/tables/table_column.h"

namespace tolmira::tables::rtpend {

inline constexpr std::wstring_view kTable = L"RTPEND";

inline constexpr Column RTPENDID{L"RTPENDID", ColumnKind::number};
inline constexpr Column CLMACADD{L"CLMACADD", ColumnKind::text, 12};
inline constexpr Column ACTION{L"ACTION", ColumnKind::text, 255};
inline constexpr Column ARG1{L"ARG1", ColumnKind::text, 255};
inline constexpr Column ARG2{L"ARG2", ColumnKind::text, 255};
inline constexpr Column ARG3{L"ARG3", ColumnKind::text, 255};

inline constexpr Column kColumns[] = {
    RTPENDID, CLMACADD, ACTION, ARG1, ARG2, ARG3};

}  // namespace tolmira::tables::rtpend
