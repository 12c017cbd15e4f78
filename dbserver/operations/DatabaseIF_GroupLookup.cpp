// Mapping between the group names of the client views ("group1" ...) and
// their labels in GROUPTYPE.
#include "dbserver/operations/DatabaseIF.h"
#include "platform/odbc/error.h"
#include "platform/text/text.h"

namespace odbc = tolmira::odbc;

namespace {

enum class Lookup { namesByLabel, labelsByName };

// One algorithm for both directions: scan GROUPTYPE (without group4 to
// group6) in the order of the compared column and copy, for each input, the
// other column of the first row that matches it without regard to case.
BOOL LookupGroups(CDatabaseIF& frame, DbConnection* db, Lookup lookup, const CDatabaseIF::GroupTriple& input,
                  CDatabaseIF::GroupTriple& output) {
  const bool byLabel = lookup == Lookup::namesByLabel;
  CGroupTypeRecordset groupTypes(db);
  try {
    groupTypes.m_strFilter = L"groupnm <> 'group4' and groupnm <> 'group5' and groupnm <> 'group6'";
    groupTypes.m_strSort = byLabel ? L"GROUPDSC" : L"GROUPNM";
    if (!frame.OpenRecordset(groupTypes, Recordset::OpenType::snapshot, L"Error opening the grouptype Recordset")) {
      return FALSE;
    }
    if (groupTypes.IsEOF()) return TRUE;
    for (std::size_t level = 0; level < input.size(); ++level) {
      if (input[level].empty()) {
        output[level].clear();
        continue;
      }
      for (groupTypes.MoveFirst(); !groupTypes.IsEOF(); groupTypes.MoveNext()) {
        const std::wstring& compared = byLabel ? groupTypes.m_GROUPDSC : groupTypes.m_GROUPNM;
        if (tolmira::text::iequals(compared, input[level])) {
          output[level] = byLabel ? groupTypes.m_GROUPNM : groupTypes.m_GROUPDSC;
          break;
        }
      }
    }
  } catch (const odbc::Error& error) {
    frame.SetLastErrorText(error);
    return FALSE;
  }
  return TRUE;
}

}  // namespace

BOOL CDatabaseIF::LookupGroupNames(DbConnection* db, const GroupTriple& labels, GroupTriple& names) {
  return LookupGroups(*this, db, Lookup::namesByLabel, labels, names);
}

BOOL CDatabaseIF::LookupGroupDescs(DbConnection* db, const GroupTriple& names, GroupTriple& labels) {
  return LookupGroups(*this, db, Lookup::labelsByName, names, labels);
}
