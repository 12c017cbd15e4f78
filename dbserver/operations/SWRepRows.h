#pragma once
// Repository rows as the operations hand them out.
#include <string>
#include <string_view>

#include "dbserver/operations/Records.h"
#include "dbserver/recordset/SoftwareRecordsets.h"

// A non-empty path that does not end with a backslash gets one.
std::wstring WithTrailingBackslash(std::wstring_view path);

// The current row of `repositories` as a record, its share path with a
// trailing backslash.
SWREPINFO ReadSWRepRow(const CSWRepRecordset& repositories);
