// Pending updates: the console lists, creates, reschedules and deletes the
// PENDING rows that the services carry out. A row is one package (or boot
// image) for one client, identified by CLMACADD and SWPKGNAM.
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "dbserver/operations/AuditRow.h"
#include "dbserver/operations/DatabaseIF.h"
#include "dbserver/operations/ResultLists.h"
#include "dbserver/operations/StringTable.h"
#include "dbserver/recordset/TableRecordsets.h"
#include "platform/odbc/error.h"
#include "platform/text/format.h"
#include "platform/text/text.h"

namespace odbc = tolmira::odbc;
using tolmira::time::DateTime;

namespace {

constexpr std::wstring_view kInvalidPointer = L"Invalid update list pointer";
constexpr std::wstring_view kUserNotKnown = L"User name not known!";
constexpr std::wstring_view kOpenFailure = L"Error opening the pending recordset";
constexpr std::wstring_view kEmptyKey = L"Client Mac address or software package name can not be empty";

// The STATUS and ERRDESC of a row that waits to be carried out.
constexpr std::wstring_view kPendingStatus = L"PENDING";
constexpr std::wstring_view kPendingErrorText = L" ";

// The words of PENDING.UPDTYPE, by update type (UPDATEINFO_TYPE).
constexpr std::array<std::wstring_view, 4> kUpdateTypeWords{L"DEMAND", L"SCHEDULED", L"LOGIN", L"BOOT"};
// The update type listed for a row whose UPDTYPE is none of the words.
constexpr int kUnknownUpdateType = -1;

// String-table texts.
constexpr unsigned kDeletedUpdate = 4;
constexpr unsigned kRescheduledUpdate = 19;
constexpr unsigned kScheduleNow = 20;
constexpr unsigned kScheduleNextBoot = 21;
constexpr unsigned kScheduledUpdate = 24;

// How a scheduled time is shown in audit texts.
constexpr std::wstring_view kScheduleFormat = L"%m/%d/%Y %I:%M %p";

// The two passes of a list: every update that is not SCHEDULED, by type word
// and age, then the SCHEDULED ones by due time.
struct ListPass {
  std::wstring_view filter;
  std::wstring_view sort;
};
constexpr std::array<ListPass, 2> kListPasses{{
    {L"UPDTYPE <> 'SCHEDULED'", L"UPDTYPE, CRTDATETIME, \"ORDER\""},
    {L"UPDTYPE = 'SCHEDULED'", L"SCHDATETIME, CLMACADD, \"ORDER\""},
}};

int UpdateTypeOfWord(const std::wstring& word) {
  for (std::size_t type = 0; type < kUpdateTypeWords.size(); ++type) {
    if (tolmira::text::iequals(word, kUpdateTypeWords[type])) return static_cast<int>(type);
  }
  return kUnknownUpdateType;
}

bool IsKnownUpdateType(int type) { return type >= UPDATE_DEMAND && type <= UPDATE_BOOT; }

// The schedule text of an update type: "Now", the scheduled time, or "Next Boot".
std::wstring ScheduleText(int type, const DateTime& scheduled) {
  switch (type) {
    case UPDATE_DEMAND:
      return std::wstring(LoadServerString(kScheduleNow));
    case UPDATE_SCHEDULED:
      return scheduled.format(kScheduleFormat);
    default:
      return std::wstring(LoadServerString(kScheduleNextBoot));
  }
}

// The schedule text of a stored row, by its exact UPDTYPE word.
std::wstring StoredScheduleText(const CPendingRecordset& row) {
  if (row.m_UPDTYPE == kUpdateTypeWords[UPDATE_DEMAND]) return ScheduleText(UPDATE_DEMAND, {});
  if (row.m_UPDTYPE == kUpdateTypeWords[UPDATE_SCHEDULED]) return ScheduleText(UPDATE_SCHEDULED, row.m_SCHDATETIME);
  return ScheduleText(UPDATE_LOGIN, {});
}

// Sets a bound member so that Update writes it even when its column was NULL
// and the value equals the member's NULL reading.
template <typename Member, typename Value>
void Assign(Recordset& set, Member& member, Value&& value) {
  member = std::forward<Value>(value);
  set.SetFieldNull(&member, false);
}

// The current user of a call whose record or list pointer is `given`; empty,
// with the refusal stored, when the pointer or the user is missing.
std::wstring CallingUser(CDatabaseIF& server, bool given) {
  if (!given) {
    server.SetLastErrorText(kInvalidPointer);
    return {};
  }
  std::wstring user = server.GetCurrentUser();
  if (user.empty()) server.SetLastErrorText(kUserNotKnown);
  return user;
}

// The current user may reschedule and delete pending updates: ADMIN or
// MODPEND. On FALSE the refusal is the last-error text.
BOOL MayModifyPendingUpdates(CDatabaseIF& server, DbConnection* db, const std::wstring& user) {
  PERMISSINFO* rights = nullptr;
  if (!server.GetUserPermission(db, &user, &rights)) {
    server.SetLastErrorText(L"Failed to get permission info for " + user);
    return FALSE;
  }
  if (rights->ADMIN || rights->MODPEND) return TRUE;
  server.SetLastErrorText(user + L" does not has the right to view/modify updates");
  return FALSE;
}

}  // namespace

BOOL CDatabaseIF::GetPendingUpdateList(DbConnection* db, std::list<tag_UPDATEINFO>** list) {
  g_UpdateList.clear();
  if (list == nullptr) {
    SetLastErrorText(kInvalidPointer);
    return FALSE;
  }
  for (const ListPass& pass : kListPasses) {
    CPendingRecordset pending(db);
    pending.SetFilter(std::wstring(pass.filter));
    pending.m_strSort = pass.sort;
    if (!OpenRecordset(pending, Recordset::OpenType::snapshot, kOpenFailure)) return FALSE;
    try {
      for (; !pending.IsEOF(); pending.MoveNext()) {
        tag_UPDATEINFO update;
        update.CLMACADD = pending.m_CLMACADD;
        update.SWPKGNAM = pending.m_SWPKGNAM;
        update.CRTUSER = pending.m_CRTUSER;
        update.LCUSER = pending.m_LCUSER;
        update.STATUS = pending.m_STATUS;
        update.ERRDESC = pending.m_ERRDESC;
        update.CRTDATETIME = pending.m_CRTDATETIME;
        update.LCDATETIME = pending.m_LCDATETIME;
        update.ORDER = pending.m_ORDER;
        update.MAXPOST = pending.m_MAXPOST;
        update.UPDTYPE = UpdateTypeOfWord(pending.m_UPDTYPE);
        // Only a SCHEDULED update shows a schedule; the others get the
        // invalid date (every part 0).
        update.SCHDATETIME = update.UPDTYPE == UPDATE_SCHEDULED ? pending.m_SCHDATETIME : DateTime(0, 0, 0);
        CLIENTINFO client;
        if (!GetClientInfo(db, &update.CLMACADD, &client)) {
          SetLastErrorText(L"Failed to get client name for client " + update.CLMACADD);
          return FALSE;
        }
        update.CLNAME = client.CLNAME;
        g_UpdateList.push_back(std::move(update));
      }
    } catch (const odbc::Error& error) {
      SetLastErrorText(error);
      return FALSE;
    }
  }
  *list = &g_UpdateList;
  return TRUE;
}

BOOL CDatabaseIF::GetPendingUpdateListChecked(DbConnection* db, int /*ignored*/, std::list<tag_UPDATEINFO>** list) {
  g_UpdateList.clear();
  const std::wstring user = CallingUser(*this, list != nullptr);
  if (user.empty()) return FALSE;
  if (!MayModifyPendingUpdates(*this, db, user)) return FALSE;
  return GetPendingUpdateList(db, list);
}

BOOL CDatabaseIF::SetPendingUpdate(DbConnection* db, const tag_UPDATEINFO* update) {
  // A list handed out earlier no longer describes the table.
  g_UpdateList.clear();
  const std::wstring user = CallingUser(*this, update != nullptr);
  if (user.empty()) return FALSE;
  if (update->CLMACADD.empty() || update->SWPKGNAM.empty()) {
    SetLastErrorText(kEmptyKey);
    return FALSE;
  }
  // A row without a type word, or a SCHEDULED one without a time, would
  // never be carried out.
  if (!IsKnownUpdateType(update->UPDTYPE)) {
    SetLastErrorText(tolmira::text::format(
        L"Update type %d is not one of 0 (DEMAND), 1 (SCHEDULED), 2 (LOGIN) or 3 (BOOT)", update->UPDTYPE));
    return FALSE;
  }
  if (update->UPDTYPE == UPDATE_SCHEDULED && !update->SCHDATETIME.is_valid()) {
    SetLastErrorText(L"A scheduled update needs a valid date and time");
    return FALSE;
  }

  CPendingRecordset pending(db);
  pending.SetFilter(L"CLMACADD = ? AND SWPKGNAM = ?", {update->CLMACADD, update->SWPKGNAM});
  if (!OpenRecordset(pending, Recordset::OpenType::dynaset, kOpenFailure)) return FALSE;
  CloseOnExit closer(pending);

  const DateTime now = DateTime::now();
  const bool reschedule = !pending.IsEOF();
  const std::wstring_view type = kUpdateTypeWords[static_cast<std::size_t>(update->UPDTYPE)];
  const DateTime scheduled = update->UPDTYPE == UPDATE_SCHEDULED ? update->SCHDATETIME : now;
  std::wstring oldSchedule;
  try {
    if (reschedule) {
      oldSchedule = StoredScheduleText(pending);
      if (!MayModifyPendingUpdates(*this, db, user)) return FALSE;
      pending.Edit();
      Assign(pending, pending.m_LCDATETIME, now);
      Assign(pending, pending.m_SUSPENDTILL, now);
      Assign(pending, pending.m_TIMESTRIED, 0);
      Assign(pending, pending.m_LCUSER, user);
      Assign(pending, pending.m_STATUS, kPendingStatus);
      Assign(pending, pending.m_UPDTYPE, type);
      Assign(pending, pending.m_SCHDATETIME, scheduled);
      Assign(pending, pending.m_MAXPOST, update->MAXPOST);
      Assign(pending, pending.m_ERRDESC, kPendingErrorText);
      pending.Update();
    } else {
      // The new update comes after every update the client already has:
      // the insert counts them itself (ORDER = their number plus 1), where a
      // count of its own would cost every client of a distribution one more
      // round trip to the database server.
      db->ExecuteSQL(L"INSERT INTO PENDING (CLMACADD, SWPKGNAM, CRTDATETIME, LCDATETIME, CRTUSER, LCUSER, STATUS, "
                     L"UPDTYPE, SCHDATETIME, MAXPOST, ERRDESC, \"ORDER\") "
                     L"SELECT ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, COUNT(*) + 1 FROM PENDING WHERE CLMACADD = ?",
                     {update->CLMACADD, update->SWPKGNAM, now.to_sql(), now.to_sql(), user, user, kPendingStatus, type,
                      scheduled.to_sql(), update->MAXPOST, kPendingErrorText, update->CLMACADD});
    }
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }

  const std::wstring newSchedule = ScheduleText(update->UPDTYPE, update->SCHDATETIME);
  if (reschedule) {
    WriteAuditRow(*this, db, kLogModUpd,
                  {FormatServerString(kRescheduledUpdate, oldSchedule, newSchedule), update->CLMACADD,
                   update->SWPKGNAM});
  } else {
    WriteAuditRow(*this, db, kLogSchedUpd,
                  {std::wstring(LoadServerString(kScheduledUpdate)), update->CLMACADD, update->SWPKGNAM});
  }
  return TRUE;
}

BOOL CDatabaseIF::DeletePendingUpdate(DbConnection* db, const tag_UPDATEINFO* update) {
  const std::wstring user = CallingUser(*this, update != nullptr);
  if (user.empty()) return FALSE;
  if (!MayModifyPendingUpdates(*this, db, user)) return FALSE;
  if (update->CLMACADD.empty() || update->SWPKGNAM.empty()) {
    SetLastErrorText(kEmptyKey);
    return FALSE;
  }
  try {
    // The deletion and the renumbering stand or fall together.
    odbc::Transaction transaction(db->GetConnection());
    db->ExecuteSQL(L"DELETE FROM PENDING WHERE CLMACADD = ? AND SWPKGNAM = ?", {update->CLMACADD, update->SWPKGNAM});
    if (!RenumberPendingUpdates(db, update->CLMACADD)) return FALSE;
    transaction.commit();
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  WriteAuditRow(*this, db, kLogModUpd,
                {std::wstring(LoadServerString(kDeletedUpdate)), update->CLMACADD, update->SWPKGNAM});
  return TRUE;
}

BOOL CDatabaseIF::RenumberPendingUpdates(DbConnection* db, const std::wstring& mac) {
  CPendingRecordset pending(db);
  pending.SetFilter(L"CLMACADD = ?", {mac});
  pending.m_strSort = L"\"ORDER\", CRTDATETIME";
  if (!OpenRecordset(pending, Recordset::OpenType::dynaset, kOpenFailure)) return FALSE;
  try {
    for (std::int32_t order = 1; !pending.IsEOF(); ++order, pending.MoveNext()) {
      pending.Edit();
      Assign(pending, pending.m_ORDER, order);
      pending.Update();
    }
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    return FALSE;
  }
  return TRUE;
}
