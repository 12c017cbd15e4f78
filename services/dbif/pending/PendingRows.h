#pragma once
// What the pending-update operations share: the key of a PENDING row, its
// audit rows, statements whose changed rows count, and minute arithmetic on
// the record's dates (done here and bound, so that both engines agree).
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/time/datetime.h"
#include "services/dbif/operations/DBManager.h"
#include "services/dbif/database/NTRecordset.h"
#include "services/dbif/database/NTStatement.h"
#include "services/dbif/VoskRecords.h"

// "CLMACADD = ? and SWPKGNAM = ?" with the two values.
CNTStatement PendingKeyFilter(std::wstring_view mac, std::wstring_view package);

// False, with the last error "Client Mac address or software package name
// can not be empty", when the record lacks either part of its key.
bool CheckPendingKey(CDBManager& manager, const tag_PENDINGINFO& info);

// Writes one audit row about a pending update through DB_SetLog; its
// result.
int WritePendingAudit(long handle, std::wstring_view mac, std::wstring_view package, std::wstring_view user,
                      std::wstring_view action, std::int32_t errorCode, std::wstring_view errorText);
// The statement of that audit row, for an outcome that writes it with its
// change.
CNTStatement PendingAuditStatement(std::wstring_view mac, std::wstring_view package, std::wstring_view user,
                                   std::wstring_view action, std::int32_t errorCode, std::wstring_view errorText);

// Whether a walk of the rows (MoveNext until IsEOF) ended on a row that could
// not be read; its text becomes the last error.
bool WalkFailed(CDBManager& manager, const CNTRecordset& rows);

// Runs one statement and gives the number of rows it changed; nullopt, with
// the driver's text as the last error, when it fails. A driver that cannot
// count reports one row.
std::optional<std::int64_t> ExecCountingRows(CDBManager& manager, CNTDatabase& database, const CNTStatement& statement);

// The local time `minutes` later on the clock face (as the database's own
// minute arithmetic counts). A null value for kNoDate; a value that is not
// valid when the result leaves the range of dates.
tolmira::time::DateTime MinutesAfter(DBTIME when, std::int32_t minutes);
