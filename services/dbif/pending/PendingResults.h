#pragma once
// The outcome reports of pending updates (DB_SetPendingUpdate), one path
// each: success books the update and removes its row; every other outcome
// changes the row.
#include <string_view>

#include "services/dbif/operations/DBManager.h"
#include "services/dbif/VoskRecords.h"

// Success: after an image, or a package whose script ends with a reboot, the
// client's updates due within ten minutes of this one move "PostImageWait"
// minutes later; then the row is deleted, the client's package history
// booked (an image clears it) and the audit row written, in one transaction
// (see CommitOutcome). 1 or 0.
int ApplyPendingSuccess(CDBManager& manager, CNTDatabase& database, const tag_PENDINGINFO& info);

// Every other outcome on the row of the record: in progress, error, snooze,
// next login; 1 or 0.
int ApplyPendingOutcome(CDBManager& manager, CNTDatabase& database, const tag_PENDINGINFO& info,
                        std::wstring_view description);

// The last error of an outcome whose audit row could not be written; the
// outcome itself stands.
inline constexpr const wchar_t* kOutcomeAuditFailed = L"Fail to make the log after successfully update PENDDING record";
