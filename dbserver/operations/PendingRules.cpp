/*
 * Pending-update checks and texts shared by the update operations. A record is first checked for
 * an empty key, a known type and a usable schedule. The schedule part of an audit text is built
 * either from a type number or from a stored UPDTYPE word. The rights check reports its refusal
 * through the server's last-error text.
 */
#include "dbserver/operations/PendingRules.h"

#include "dbserver/operations/DatabaseIF.h"
#include "dbserver/operations/StringTable.h"
#include "platform/text/format.h"

using tolmira::time::DateTime;

namespace pending_rules {
namespace {

// String-table texts.
constexpr unsigned kScheduleNow = 20;
constexpr unsigned kScheduleNextBoot = 21;

// How a scheduled time is shown in audit texts.
constexpr std::wstring_view kScheduleFormat = L"%m/%d/%Y %I:%M %p";

// Treats the types as the contiguous range UPDATE_DEMAND to UPDATE_BOOT. Code that indexes
// kUpdateTypeWords by type relies on this check having passed.
bool IsKnownUpdateType(int type) { return type >= UPDATE_DEMAND && type <= UPDATE_BOOT; }

}  // namespace

std::wstring RefusalOf(const tag_UPDATEINFO& update) {
  // Checked before the type, so a record with an empty key and a bad type reports only the key.
  if (update.CLMACADD.empty() || update.SWPKGNAM.empty()) return std::wstring(kEmptyKey);
  // A row without a type word, or a SCHEDULED one without a time, would
  // never be carried out.
  if (!IsKnownUpdateType(update.UPDTYPE)) {
    return tolmira::text::format(L"Update type %d is not one of 0 (DEMAND), 1 (SCHEDULED), 2 (LOGIN) or 3 (BOOT)",
                                 update.UPDTYPE);
  }
  if (update.UPDTYPE == UPDATE_SCHEDULED && !update.SCHDATETIME.is_valid()) {
    return L"A scheduled update needs a valid date and time";
  }
  return {};
}

std::wstring ScheduleText(int type, const DateTime& scheduled) {
  switch (type) {
    case UPDATE_DEMAND:
      return std::wstring(LoadServerString(kScheduleNow));
    case UPDATE_SCHEDULED:
      return scheduled.format(kScheduleFormat);
    // LOGIN, BOOT and any other value all show the next-boot text.
    default:
      return std::wstring(LoadServerString(kScheduleNextBoot));
  }
}

std::wstring StoredScheduleText(const std::wstring& typeWord, const DateTime& scheduled) {
  if (typeWord == kUpdateTypeWords[UPDATE_DEMAND]) return ScheduleText(UPDATE_DEMAND, {});
  if (typeWord == kUpdateTypeWords[UPDATE_SCHEDULED]) return ScheduleText(UPDATE_SCHEDULED, scheduled);
  // The comparison is exact, so LOGIN, BOOT, an unknown word and a differently cased "demand" all
  // show the next-boot text.
  return ScheduleText(UPDATE_LOGIN, {});
}

BOOL MayModifyPendingUpdates(CDatabaseIF& server, DbConnection* db, const std::wstring& user) {
  PERMISSINFO* rights = nullptr;
  if (!server.GetUserPermission(db, &user, &rights)) {
    server.SetLastErrorText(L"Failed to get permission info for " + user);
    return FALSE;
  }
  // rights is read only after GetUserPermission succeeded; either flag alone is enough.
  if (rights->ADMIN || rights->MODPEND) return TRUE;
  server.SetLastErrorText(user + L" does not has the right to view/modify updates");
  return FALSE;
}

}  // namespace pending_rules
