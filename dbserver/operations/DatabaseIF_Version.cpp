// The schema version check: the database's VERSION row against the
// caller's version. It only compares; it never changes the schema.
#include <string>

#include "common/schema_version.h"
#include "dbserver/operations/DatabaseIF.h"
#include "dbserver/recordset/TableRecordsets.h"
#include "platform/odbc/error.h"

namespace odbc = tolmira::odbc;

namespace {

// The characters of a VERSION text that are kept; only its leading number
// matters.
constexpr std::size_t kMaxVersionText = 25;

// A version text without a number at its start reads as 0.
double LeadingNumber(std::wstring_view text) { return SchemaVersionNumber(text).value_or(0.0); }

}  // namespace

BOOL CDatabaseIF::CanUseDB(DbConnection* db, const wchar_t* version, const wchar_t* /*upgradeFile*/,
                           BOOL /*upgrade*/, VERERR* result) {
  if (db == nullptr || version == nullptr || result == nullptr) {
    SetLastErrorText(L"Invalid pointer passed.");
    return FALSE;
  }
  // A database without a VERSION table counts as older than any program.
  try {
    db->ExecuteSQL(L"Select * from VERSION");
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    *result = VERERR_OLDER;
    return TRUE;
  }
  std::wstring stored;
  BOOL compatible = FALSE;
  try {
    CVersionRecordset versions(db);
    versions.Open(Recordset::OpenType::snapshot);
    // The last row is the newest when rows were added in ascending order.
    if (!versions.IsEOF()) {
      versions.MoveLast();
      stored = versions.m_VERSION.substr(0, kMaxVersionText);
      compatible = versions.m_COMPATIBLE;
    }
  } catch (const odbc::Error& error) {
    SetLastErrorText(error);
    *result = VERERR_UNREADABLE;
    return FALSE;
  }
  const double database = LeadingNumber(stored);
  const double program = LeadingNumber(version);
  if (database == program) {
    *result = VERERR_SAME_VERSION;
  } else if (database > program) {
    *result = compatible ? VERERR_NEWER_COMPATIBLE : VERERR_NEWER_INCOMPATIBLE;
  } else {
    *result = VERERR_OLDER;
  }
  return TRUE;
}
