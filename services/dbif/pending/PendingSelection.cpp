#include "services/dbif/pending/PendingSelection.h"

#include <optional>
#include <string>

#include "common/backslashes.h"
#include "platform/odbc/folded_key.h"
#include "platform/text/bounded_copy.h"
#include "services/dbif/operations/OperationSupport.h"
#include "services/dbif/pending/PendingWords.h"

using tolmira::text::copy_bounded;
using tolmira::text::field_view;

namespace {

constexpr const wchar_t* kDemandOrScheduled = L" and (UPDTYPE = 'DEMAND' OR UPDTYPE = 'SCHEDULED')";
// The order in which the lookup walks a client's LOGIN rows, and its BOOT rows.
constexpr const wchar_t* kLoginLookupSort = L"CRTDATETIME NULLS FIRST";
constexpr const wchar_t* kBootLookupSort = L"SCHDATETIME NULLS FIRST,CRTDATETIME NULLS FIRST";

// The base filter followed by the condition of the kind, and the sort of the
// kind: listSort for DEMAND and SCHEDULED, loginSort, bootSort. Any other
// kind gets the base filter alone and no sort.
PendingQuery BuildQuery(std::wstring_view base, UPDATE_TYPE kind, std::wstring_view mac, std::wstring_view listSort,
                        std::wstring_view loginSort, std::wstring_view bootSort) {
  PendingQuery query{CNTStatement(base), L""};
  switch (kind) {
    case DEMAND:
    case SCHEDULED:
      query.filter.Append(kDemandOrScheduled);
      query.sort = listSort;
      break;
    case LOGIN:
    case BOOT:
      query.filter.Append(L" and PENDING.CLMACADD = ").AppendValue(SqlValue(mac));
      query.filter.Append(kind == LOGIN ? L" and UPDTYPE = 'LOGIN'" : L" and UPDTYPE = 'BOOT'");
      query.sort = kind == LOGIN ? loginSort : bootSort;
      break;
  }
  return query;
}

// The condition that the row's client has no row in one of the statuses (a
// list of quoted words). Written with NOT EXISTS so that each client's rows
// are found through PENDING's key (its MAC first) rather than the whole table
// being read for every lookup.
std::wstring ClientHasNoRowIn(std::wstring_view statuses) {
  return std::wstring(L"not exists (select 1 from PENDING OTHER where OTHER.CLMACADD = PENDING.CLMACADD and "
                      L"OTHER.STATUS in (")
      .append(statuses)
      .append(L"))");
}

bool IsDemandRow(const PendingCandidate& row) { return UpdateTypeOfWord(field_view(row.UPDTYPE)) == DEMAND; }

}  // namespace

PendingQuery PeekQuery(UPDATE_TYPE kind, std::wstring_view mac) {
  return BuildQuery(
      ClientHasNoRowIn(L"'INPROGRESS', 'ERROR'"),
      kind, mac, LR"(UPDTYPE,SCHDATETIME NULLS FIRST,CRTDATETIME NULLS FIRST,"ORDER" NULLS FIRST)",
      L"CRTDATETIME NULLS FIRST", L"CRTDATETIME NULLS FIRST");
}

PendingQuery LookupQuery(UPDATE_TYPE kind, std::wstring_view mac) {
  return BuildQuery(ClientHasNoRowIn(L"'ERROR'"), kind,
                    mac, L"UPDTYPE,SCHDATETIME NULLS FIRST,CRTDATETIME NULLS FIRST", kLoginLookupSort,
                    kBootLookupSort);
}

PendingQuery ImageBootQuery(std::wstring_view mac) {
  PendingQuery query{CNTStatement(ClientHasNoRowIn(L"'ERROR'")), L""};
  query.filter.Append(L" and PENDING.CLMACADD = ").AppendValue(SqlValue(mac));
  query.filter.Append(L" and UPDTYPE in ('LOGIN', 'BOOT')");
  // Each kind's rows in the order of its own lookup: the scheduled time
  // counts for BOOT rows only (NULL for every LOGIN row).
  query.sort = std::wstring(L"CASE WHEN UPDTYPE = 'BOOT' THEN SCHDATETIME END NULLS FIRST,") + kLoginLookupSort;
  return query;
}

bool IsLoginRow(tolmira::odbc::KeyFolding folding, const PendingCandidate& row) {
  return tolmira::odbc::folded_key(folding, field_view(row.UPDTYPE)) == tolmira::odbc::folded_key(folding, L"LOGIN");
}

CandidateVerdict PeekVerdict(UPDATE_TYPE kind, const PendingCandidate& row, DBTIME now) {
  switch (kind) {
    case DEMAND:
      return IsDemandRow(row) ? CandidateVerdict::qualifies : CandidateVerdict::passOver;
    case SCHEDULED:
      if (row.SCHDATETIME == kNoDate) return CandidateVerdict::noScheduledTime;
      return row.SCHDATETIME <= now ? CandidateVerdict::qualifies : CandidateVerdict::passOver;
    case LOGIN:
    case BOOT:
      return CandidateVerdict::qualifies;
  }
  return CandidateVerdict::unsupportedKind;
}

CandidateVerdict LookupVerdict(UPDATE_TYPE kind, const PendingCandidate& row, DBTIME now) {
  switch (kind) {
    case DEMAND:
    case SCHEDULED:
      if (IsDemandRow(row)) return CandidateVerdict::qualifies;
      if (row.SCHDATETIME == kNoDate) return CandidateVerdict::passOver;
      return row.SCHDATETIME < now ? CandidateVerdict::qualifies : CandidateVerdict::passOver;
    case LOGIN:
    case BOOT:
      return CandidateVerdict::qualifies;
  }
  return CandidateVerdict::passOver;
}

void FillPendingInfo(tag_PENDINGINFO& info, const PendingCandidate& row, StatusWords words) {
  copy_bounded(info.CLMACADD, field_view(row.CLMACADD));
  copy_bounded(info.SWPKGNAM, field_view(row.SWPKGNAM));
  copy_bounded(info.SWPKGCAT, field_view(row.SWPKGCAT));
  info.ORDER = row.ORDER;
  if (const std::optional<UPDATE_TYPE> type = UpdateTypeOfWord(field_view(row.UPDTYPE))) info.UPDTYPE = *type;
  info.SCHDATETIME = row.SCHDATETIME;
  info.CRTDATETIME = row.CRTDATETIME;
  copy_bounded(info.CRTUSER, field_view(row.CRTUSER));
  info.LCDATETIME = row.LCDATETIME;
  copy_bounded(info.LCUSER, field_view(row.LCUSER));
  const std::wstring_view status = field_view(row.STATUS);
  const std::optional<PENDING_STATUS> known =
      words == StatusWords::stored ? StatusOfStoredWord(status) : StatusOfName(status);
  if (known) info.STATUS = *known;
  const std::wstring script = WithTrailingBackslash(field_view(row.SWREPPATH)).append(field_view(row.SCRIPTFILE));
  copy_bounded(info.SCRIPTPATH, std::wstring_view(script));
  info.MAXPOST = row.MAXPOST;
  copy_bounded(info.PARAM1, field_view(row.PARAM1));
  copy_bounded(info.PARAM2, field_view(row.PARAM2));
  copy_bounded(info.PARAM3, field_view(row.PARAM3));
  copy_bounded(info.PARAM4, field_view(row.PARAM4));
  copy_bounded(info.PARAM5, field_view(row.PARAM5));
}
