// Pending updates: the console lists, creates, reschedules and deletes the
// PENDING rows that the services carry out. A row is one package (or boot
// image) for one client, identified by CLMACADD and SWPKGNAM. Creating and
// rescheduling is PendingUpdateWriter's, for one update or a distribution's
// batch of clients.
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "dbserver/operations/AuditRow.h"
#include "dbserver/operations/DatabaseIF.h"
#include "dbserver/operations/PendingRules.h"
#include "dbserver/operations/PendingUpdateWriter.h"
#include "dbserver/operations/ResultLists.h"
#include "dbserver/operations/StringTable.h"
#include "dbserver/recordset/TableRecordsets.h"
#include "platform/odbc/error.h"
#include "platform/text/format.h"
#include "platform/text/text.h"

namespace odbc = tolmira::odbc;
using tolmira::time::DateTime;
using namespace pending_rules;

namespace {

// The update type listed for a row whose UPDTYPE is none of the words.
constexpr int kUnknownUpdateType = -1;

// String-table texts.
constexpr unsigned kDeletedUpdate = 4;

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
  g_UpdateList.clear();
  if (CallingUser(*this, update != nullptr).empty()) return FALSE;
  std::list<CLIENTUPDATES> one(1);
  one.front().UPDATES.push_back(*update);
  if (!SetPendingUpdateBatch(db, &one)) return FALSE;
  if (one.front().SCHEDULED) return TRUE;
  SetLastErrorText(one.front().ERRTEXT);
  return FALSE;
}

BOOL CDatabaseIF::SetPendingUpdateBatch(DbConnection* db, std::list<CLIENTUPDATES>* batch) {
  // A list handed out earlier no longer describes the table.
  g_UpdateList.clear();
  const std::wstring user = CallingUser(*this, batch != nullptr);
  if (user.empty()) return FALSE;
  try {
    PendingUpdateWriter(*this, db, user).Write(*batch);
    return TRUE;
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
  }
  // Nothing of the batch stands.
  for (CLIENTUPDATES& client : *batch) {
    client.SCHEDULED = FALSE;
    client.REFUSED = 0;
    client.ERRTEXT.clear();
  }
  return FALSE;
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
