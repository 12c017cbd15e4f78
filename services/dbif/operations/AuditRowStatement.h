#pragma once
// The statement that writes one audit row into LOG, for writers that put it
// into one transaction, or one statement, with their change.
#include "services/dbif/database/NTStatement.h"
#include "services/dbif/VoskRecords.h"

// ACTION is one of the services' fixed texts and is stored as it is; the
// other texts are stored as the value appender writes them. CREATETIME is the
// time of this call, not the entry's.
CNTStatement AuditRowStatement(const tag_LOGINFO& entry);
