#pragma once
// Repository rows as the operations hand them out.
#include "dbserver/operations/Records.h"
#include "dbserver/recordset/SoftwareRecordsets.h"

// The current row of `repositories` as a record, its share path with a
// trailing backslash.
SWREPINFO ReadSWRepRow(const CSWRepRecordset& repositories);

// Sets the MASTER repository's path (the parameter), or the first
// repository's where there is no MASTER row.
inline constexpr const wchar_t* kSetMasterPathSql =
    L"update SWREPS set SWREPPATH = ? where SWREPID = (Select SWREPID from SWREPS order by case when "
    L"UPPER(SWREPNAME) = 'MASTER' then 0 else 1 end, SWREPID LIMIT 1)";
