/*
 * Compares the console's short file version with the database's through CanUseDB and turns the
 * outcome into either no message (use the database) or the refusal text shown to the user. A
 * console whose own version cannot be read is refused before the database is asked. A failed
 * CanUseDB call is refused with the server's last error text.
 */
#include "console/scope/open/DatabaseVersion.h"

#include "console/app/SnapinIds.h"
#include "console/util/files/FileVersionText.h"
#include "platform/text/format.h"

using tolmira::text::format;

namespace {

constexpr const wchar_t* kNoVersionText = L"Could not obtain the application version.";
constexpr const wchar_t* kNoDatabaseVersionText = L"Could not obtain the database version: %s";
constexpr const wchar_t* kOlderText =
    L"The database you are trying to access is older than this version of %s.  Please run version %s of the %s "
    L"Service to update the database.";
constexpr const wchar_t* kNewerText =
    L"The database you are trying to access is newer than this version of %s.  Please upgrade %s to the latest "
    L"version before trying to access this database.";
constexpr const wchar_t* kUnreconciledText = L"%s could not reconcile the program version with the database version.";

}  // namespace

// The console's version is passed as the version the database must match; result is only read
// after CanUseDB succeeds.
std::optional<std::wstring> DatabaseVersionRefusal(IDatabaseComponent& database, DbConnection* db) {
  std::wstring version;
  if (!quillane::GetFileVersionShort(version)) return kNoVersionText;
  VERERR result = VERERR_SAME_VERSION;
  if (!database.CanUseDB(db, version.c_str(), nullptr, FALSE, &result)) {
    return format(kNoDatabaseVersionText, *database.GetLastErrorText());
  }
  switch (result) {
    case VERERR_SAME_VERSION:
    case VERERR_NEWER_COMPATIBLE:
      return std::nullopt;
    case VERERR_OLDER:
      // The console's own version is the one named as the service version to run, so that service
      // can bring the database up to it.
      return format(kOlderText, kProductName, version, kProductName);
    case VERERR_NEWER_INCOMPATIBLE:
      return format(kNewerText, kProductName, kProductName);
    // Any result value not listed above gets the generic message rather than being accepted.
    default:
      return format(kUnreconciledText, kProductName);
  }
}
