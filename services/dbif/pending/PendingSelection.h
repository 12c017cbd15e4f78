#pragma once
// How the services choose the next pending update: the candidate rows of
// each kind, the test that a row is due, and the record filled from a row.
// DB_PeekPendingUpdate and DB_GetPendingUpdate are built from these.
#include <string>
#include <string_view>

#include "platform/odbc/dialect.h"
#include "services/dbif/database/NTStatement.h"
#include "services/dbif/database/NTTableRecordsets.h"
#include "services/dbif/VoskRecords.h"

using PendingCandidate = CNTPendingScriptRecordset::Row;

// The filter and sort of the candidate rows.
struct PendingQuery {
  CNTStatement filter;
  std::wstring sort;
};

// The peek leaves out every client with a row in progress or in error; the
// lookup only clients with a row in error. For LOGIN and BOOT the rows are
// the given client's. Rows without a date sort before the others, as on the
// database the rows were first kept in.
PendingQuery PeekQuery(UPDATE_TYPE kind, std::wstring_view mac);
PendingQuery LookupQuery(UPDATE_TYPE kind, std::wstring_view mac);
// The client's LOGIN and BOOT rows that the lookup of each kind walks, in
// one query: the first LOGIN row of these is the LOGIN lookup's, the first
// BOOT row the BOOT lookup's.
PendingQuery ImageBootQuery(std::wstring_view mac);

// Whether a row of ImageBootQuery is a LOGIN row (else a BOOT row), its word
// compared as the database compared it when it chose the row: without regard
// to the case of the letters the database folds.
bool IsLoginRow(tolmira::odbc::KeyFolding folding, const PendingCandidate& row);

enum class CandidateVerdict {
  qualifies,
  passOver,
  noScheduledTime,  // a scheduled row without its time
  unsupportedKind,  // the kind asked for is none of the four
};

// Whether the peek takes a row of the kind at `now`: DEMAND takes DEMAND
// rows, SCHEDULED every row due at or before `now`, LOGIN and BOOT the
// first row.
CandidateVerdict PeekVerdict(UPDATE_TYPE kind, const PendingCandidate& row, DBTIME now);
// Whether the lookup takes a row: for DEMAND and SCHEDULED a DEMAND row, or
// a row due strictly before `now`; for LOGIN and BOOT the first row; for any
// other kind none.
CandidateVerdict LookupVerdict(UPDATE_TYPE kind, const PendingCandidate& row, DBTIME now);

// Which words of PENDING.STATUS the record takes: the three stored words
// (peek) or the six status names (lookup).
enum class StatusWords { stored, names };

// Fills the record from a candidate row. An update type or status word that
// is not known leaves that field as it was. The script path is MASTER's
// path, one backslash and the script file.
void FillPendingInfo(tag_PENDINGINFO& info, const PendingCandidate& row, StatusWords words);
