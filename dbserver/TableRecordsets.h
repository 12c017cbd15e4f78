#pragma once
// Every recordset class of the server: one per table and one for the stored
// query qryLogWithErrDesc.
#include "dbserver/ClientRecordsets.h"
#include "dbserver/ServiceRecordsets.h"
#include "dbserver/SoftwareRecordsets.h"
