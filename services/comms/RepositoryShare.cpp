// The master repository share: swrep.ini import and share connection.
#include "services/comms/RepositoryShare.h"

#include <algorithm>
#include <memory>

#include "common/password_scrambler.h"
#include "common/service_config_names.h"
#include "platform/fs/files/file_ops.h"
#include "platform/fs/paths/path_text.h"
#include "platform/net/share/share_connection.h"
#include "platform/profile/profile.h"
#include "platform/text/bounded_copy.h"
#include "services/common/file_routines.h"
#include "services/common/host_address.h"
#include "services/common/service_log.h"
#include "services/comms/ComServiceState.h"
#include "services/dbif/Vosk.h"

using tolmira::text::copy_bounded;
using tolmira::text::field_view;

namespace {

constexpr std::size_t kIniTextChars = 260;  // 259 characters and the terminator
// These are the capacities handed to the profile reader for the secret keys and the FTP server
// value.
constexpr std::size_t kIniSecretChars = 129;
constexpr std::size_t kIniFtpServerChars = 513;
// At most 19 characters of the server name taken from the repository path are resolved.
constexpr std::size_t kServerNameChars = 19;

std::wstring ReadSwrepKey(const std::wstring& file, const wchar_t* key, std::size_t capacity) {
  // An absent key reads as empty text, which the importer treats the same as an empty value.
  return tolmira::profile::read_string(file, config_names::kSwrepSection, key, L"", capacity);
}

// The record of the MASTER row, or a new one with the next free SWREPID.
tag_SWREPINFO MasterRecord(long db) {
  // An existing MASTER row is returned whole, and the import then overwrites its fields. Without
  // one, the new SWREPID is one above the highest in the list: IDs 2 and 7 give 8, and an empty or
  // unreadable list gives 1.
  tag_SWREPINFO record;
  if (DB_GetSWRepInfo(db, L"MASTER", &record)) return record;
  LogMessage(LogLevel::activity, L"ImportSW Found No Master Repository");
  record = tag_SWREPINFO();
  copy_bounded(record.SWREPNAME, L"MASTER");
  int count = 0;
  tag_SWREPINFO* list = nullptr;
  std::int32_t highest = 0;
  if (DB_GetSWRepList(db, &count, &list)) {
    // A unique_ptr of an array releases the list with delete[] when this block ends.
    const std::unique_ptr<tag_SWREPINFO[]> owned(list);
    for (int i = 0; i < count; ++i) highest = std::max(highest, owned[i].SWREPID);
  }
  record.SWREPID = highest + 1;
  return record;
}

}  // namespace

// Traced: "\\srv\rep\pkgs\" has its next backslash at index 5 and the one after at 9, giving
// "\\srv\rep". "\\srv\rep" has no further backslash and gives the whole text. "\\srv\" gives
// nothing because no share name follows, and "\\\x" gives nothing because the server name is
// empty.
std::optional<std::wstring> ShareNameOfPath(std::wstring_view path) {
  if (path.size() < 2 || path[0] != L'\\' || path[1] != L'\\') return std::nullopt;
  const auto afterServer = path.find(L'\\', 2);
  if (afterServer == std::wstring_view::npos || afterServer == 2) return std::nullopt;
  const auto afterShare = path.find(L'\\', afterServer + 1);
  const auto share = path.substr(0, afterShare);
  if (share.size() == afterServer + 1) return std::nullopt;  // no share name
  return std::wstring(share);
}

namespace {

// The import of an existing, readable file; false, after the line that
// says why, when it ends early.
bool ImportSWRepFile(long db, const std::wstring& file) {
  DebugMessage(L"File to import: %s", file);

  // The record is fetched first, so a missing MASTER row is logged and given a new SWREPID even
  // when the import then stops; nothing reaches the table before DB_UpdateSWRep.
  tag_SWREPINFO record = MasterRecord(db);

  std::wstring path = ReadSwrepKey(file, L"path", kIniTextChars);
  if (path.empty()) {
    LogMessage(LogLevel::activity, L"Can't read path from swrep.ini");
    return false;
  }
  // Only the two leading backslashes are checked here; ShareNameOfPath splits the server and share
  // parts when the row is used.
  if (path.size() < 2 || path[0] != L'\\' || path[1] != L'\\') {
    LogMessage(LogLevel::activity, L"swrep path not in \\\\.\\. form");
    return false;
  }
  // A trailing backslash is ensured, so "\\srv\rep" is stored as "\\srv\rep\".
  if (path.back() != L'\\') path += L'\\';
  copy_bounded(record.SWREPPATH, std::wstring_view(path));

  const std::wstring_view afterSlashes = std::wstring_view(path).substr(2);
  // The server is the text between the leading backslashes and the next backslash, cut to 19
  // characters, so "\\srv\rep\" gives "srv". When find returns npos, min takes 19.
  const std::wstring server(afterSlashes.substr(0, std::min(afterSlashes.find(L'\\'), kServerNameChars)));
  DWORD address = 0;
  // The address only checks that the name resolves; it is not stored.
  if (HostNameToIP(server, address) != 0) {
    LogMessage(LogLevel::activity, L"Could not determine the IP of \\\\%s", server);
    return false;
  }

  const std::wstring domain = ReadSwrepKey(file, L"DOMAIN", kIniTextChars);
  if (domain.empty()) {
    LogMessage(LogLevel::activity, L"Can't read domain from swrep.ini");
    return false;
  }
  const std::wstring user = ReadSwrepKey(file, L"USERNAME", kIniTextChars);
  if (user.empty()) {
    LogMessage(LogLevel::failure, L"Can't read username from swrep.ini");
    return false;
  }
  copy_bounded(record.SWREPUSR, std::wstring_view(domain + L"\\" + user));
  // Unlike domain and user, empty password and FTP values are stored without complaint. The values
  // are stored as the file holds them; RefreshRunParameters passes SWREPPWD and FTPPWD through
  // UnscramblePasswordText when it uses them.
  copy_bounded(record.SWREPPWD, std::wstring_view(ReadSwrepKey(file, L"PASSWORD", kIniSecretChars)));
  copy_bounded(record.FTPPATH, std::wstring_view(ReadSwrepKey(file, L"FTPServer", kIniFtpServerChars)));
  copy_bounded(record.FTPUSR, std::wstring_view(ReadSwrepKey(file, L"FTPUserName", kIniSecretChars)));
  copy_bounded(record.FTPPWD, std::wstring_view(ReadSwrepKey(file, L"FTPPassword", kIniSecretChars)));
  DebugMessage(L"FTPServer: %s", record.FTPPATH);
  DebugMessage(L"FTPUserName: %s", record.FTPUSR);
  // The password itself never reaches a log.
  DebugMessage(L"FTPPassword: %s", field_view(record.FTPPWD).empty() ? L"(none)" : L"(set)");

  if (!DB_UpdateSWRep(db, &record)) {
    LogMessage(LogLevel::activity, L"ImportSWRep: Can't write master sw rep info to db: %s", DB_GetLastError());
    return false;
  }
  LogMessage(LogLevel::activity, L"Deleting SWREP.INI");
  // The file is deleted only after the row is written, so each earlier return leaves it for the
  // next start; the outcome of the delete is not checked.
  tolmira::fs::delete_file(file);
  return true;
}

}  // namespace

void ImportSWRep(long db) {
  // The file is looked for in the base directory that SetBaseDir recorded.
  const std::wstring file = tolmira::fs::join_path_text(GetBaseDir(), L"swrep.ini");
  if (!IsFileReadable(file)) {
    LogMessage(LogLevel::status, L"No %s to import", file);
    // A file that is there but cannot be read is no file to import either,
    // but the administrator who left it there must learn why it stays.
    if (tolmira::fs::attributes(file)) LogMessage(LogLevel::activity, L"%s cannot be read: not imported", file);
    return;
  }
  // ImportSWRepFile has already logged why it stopped; this line adds that the file is kept.
  if (!ImportSWRepFile(db, file)) {
    LogMessage(LogLevel::activity, L"%s was not imported and stays for the next start of the service", file);
  }
}

bool ConnectRepositoryShare(long db) {
  // The flag is cleared first, so every return below leaves it false unless the connection
  // succeeds.
  SetShareConnected(false);
  tag_PARAMETERINFO info;
  if (!DB_GetParameter(db, &info)) {
    LogError(L"Error reading param table: %s", DB_GetLastError());
    return false;
  }
  const auto share = ShareNameOfPath(info.SWREPPATH);
  if (!share) {
    // No share to connect to: the same outcome as a share that is not found.
    LogError(L"%s is an invalid share path", info.SWREPPATH);
    LogMessage(LogLevel::activity, L"Pausing While Waiting For Proper Repository Share Information");
    return false;
  }
  // A malformed stored password is tried as empty text.
  const std::wstring password = UnscramblePasswordText(info.SWREPPWD).value_or(std::wstring());
  // The connection is made to \\server\share rather than to any folder below it that SWREPPATH
  // names, and the account text is used exactly as stored.
  const LONG result = tolmira::net::add_share_connection(*share, info.SWREPUSR, password, 0);
  if (result == ERROR_SUCCESS) {
    LogMessage(LogLevel::activity, L"Opened network share %s", *share);
    SetShareConnected(true);
    return true;
  }
  // Four known codes get their own messages and any other code is logged by number; each failure
  // then ends with the same pause message as an invalid path.
  switch (result) {
    case ERROR_BAD_NETPATH:
      LogError(L"%s Network path not found", *share);
      break;
    case ERROR_BAD_NET_NAME:
      LogError(L"The network name cannot be found");
      break;
    case ERROR_SESSION_CREDENTIAL_CONFLICT:
      LogError(L"The credentials supplied conflict with an existing set of credentials");
      break;
    case ERROR_LOGON_FAILURE:
      LogError(L"%s: Unknown username or bad password", *share);
      break;
    default:
      LogError(L"Error %u connecting to %s", static_cast<unsigned>(result), *share);
      break;
  }
  LogMessage(LogLevel::activity, L"Pausing While Waiting For Proper Repository Share Information");
  return false;
}
