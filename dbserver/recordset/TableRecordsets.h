#pragma once
// Every recordset class of the server: one per table and one for the stored
// query qryLogWithErrDesc.
#include "dbserver/recordset/ClientRecordsets.h"
#include "dbserver/recordset/ServiceRecordsets.h"
#include "dbserver/recordset/SoftwareRecordsets.h"
