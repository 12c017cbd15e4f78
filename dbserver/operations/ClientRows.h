#pragma once
// A CLIENTS row as a CLIENTINFO record.
#include "dbserver/recordset/ClientRecordsets.h"
#include "dbserver/operations/Records.h"

// Copies the current row into `info`: every field but OSLICKEY, OSLICORG and
// OSLICNAM, which keep what they hold. A NULL text arrives as an empty text.
void CopyClientRow(const CClientRecordset& row, CLIENTINFO& info);
