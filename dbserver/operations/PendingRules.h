#pragma once
// What the pending-update operations share: the words of PENDING.UPDTYPE,
// their refusal texts, the schedule texts of the audit rows and the right to
// change another's update.
#include <array>
#include <string>
#include <string_view>

#include "dbserver/operations/Records.h"
#include "platform/base/win_types.h"
#include "platform/time/datetime.h"

class CDatabaseIF;
class DbConnection;

namespace pending_rules {

inline constexpr std::wstring_view kInvalidPointer = L"Invalid update list pointer";
inline constexpr std::wstring_view kUserNotKnown = L"User name not known!";
inline constexpr std::wstring_view kOpenFailure = L"Error opening the pending recordset";
inline constexpr std::wstring_view kEmptyKey = L"Client Mac address or software package name can not be empty";

// The STATUS and ERRDESC of a row that waits to be carried out.
inline constexpr std::wstring_view kPendingStatus = L"PENDING";
inline constexpr std::wstring_view kPendingErrorText = L" ";

// The words of PENDING.UPDTYPE, by update type (UPDATEINFO_TYPE).
inline constexpr std::array<std::wstring_view, 4> kUpdateTypeWords{L"DEMAND", L"SCHEDULED", L"LOGIN", L"BOOT"};

// Why a record cannot become a pending update (its key, its type, its
// schedule); empty when it can.
std::wstring RefusalOf(const tag_UPDATEINFO& update);

// The schedule text of an update type: "Now", the scheduled time, or "Next Boot".
std::wstring ScheduleText(int type, const tolmira::time::DateTime& scheduled);

// The schedule text of a stored row, by its exact UPDTYPE word.
std::wstring StoredScheduleText(const std::wstring& typeWord, const tolmira::time::DateTime& scheduled);

// The current user may reschedule, list with rights and delete pending
// updates: ADMIN or MODPEND. On FALSE the refusal is the last-error text.
BOOL MayModifyPendingUpdates(CDatabaseIF& server, DbConnection* db, const std::wstring& user);

}  // namespace pending_rules
