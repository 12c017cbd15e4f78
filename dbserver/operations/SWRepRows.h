#pragma once
// Repository rows as the operations hand them out.
#include "dbserver/operations/Records.h"
#include "dbserver/recordset/SoftwareRecordsets.h"

// The current row of `repositories` as a record, its share path with a
// trailing backslash.
SWREPINFO ReadSWRepRow(const CSWRepRecordset& repositories);
