/*
 * CWinEx forwards to the console's registry, share, account, file and script helpers and turns
 * their failures into message boxes on owner_, captioned from product_. The registry accessors
 * always use the product key under HKEY_LOCAL_MACHINE, fixed by the constructor. ConnectShare
 * reports each result to ShareConnectionRecord, and DisconnectShare cancels only a connection that
 * record says the console made. CopyFolderTree keeps a cancelled copy in aborted_, and
 * TestAndClearAborted reports it once.
 */
#include "console/util/system/WinEx.h"

#include <cerrno>

#include "console/util/text/ErrorText.h"
#include "console/util/system/LoggedOnUser.h"
#include "console/util/text/NameChecks.h"
#include "console/util/files/PackageFile.h"
#include "console/util/system/RegistrySettings.h"
#include "console/util/system/ShareMessages.h"
#include "console/util/files/UniqueFileName.h"
#include "platform/fs/errors.h"
#include "platform/fs/files/file_ops.h"
#include "platform/fs/files/find_files.h"
#include "platform/net/share/share_connection.h"
#include "platform/text/format.h"
#include "platform/ui/message_box.h"

namespace quillane {

CWinEx::CWinEx(QWidget* owner, std::wstring product)
    : key_path_(kProductKey), root_key_(tolmira::registry::HKEY_LOCAL_MACHINE), owner_(owner),
      product_(std::move(product)) {}

bool CWinEx::GetRegString(std::wstring_view name, std::wstring& out) const {
  return RegQueryString(root_key_, key_path_, name, out);
}

void CWinEx::SetRegString(std::wstring_view name, std::wstring_view text) const {
  // The write's result is dropped, so callers cannot tell whether the value was stored.
  RegSetString(root_key_, key_path_, name, text);
}

bool CWinEx::GetRegDword(std::wstring_view name, DWORD& out) const {
  return RegQueryDword(root_key_, key_path_, name, out);
}

std::wstring CWinEx::GetHelpFilePath() {
  // Cleared first because RegQueryString leaves its output untouched on failure; a missing value
  // therefore yields an empty path.
  help_file_path_.clear();
  GetRegString(kHelpFilePath, help_file_path_);
  return help_file_path_;
}

std::wstring CWinEx::MakeUniqueFileName(std::wstring_view folder, std::wstring_view extension,
                                        const wchar_t* second_extension, DWORD* counter, bool test_bare_name) const {
  // A null second_extension becomes nullopt, meaning no second extension.
  const auto second = second_extension ? std::optional<std::wstring_view>(second_extension) : std::nullopt;
  return quillane::MakeUniqueFileName(folder, extension, second, counter, test_bare_name);
}

bool CWinEx::ConnectShare(std::wstring share, std::wstring_view user, std::wstring_view password, UINT message_id) {
  // Works on the caller's copy, so the caller's text keeps its trailing backslash.
  RemoveTrailingBackslash(share);
  const LONG result = tolmira::net::add_share_connection(share, user, password, 0);
  // Noted before success is checked, so a failed first attempt also counts as a connection the
  // console made.
  ShareConnectionRecord::NoteAttempt(result);
  if (result == ERROR_SUCCESS) return true;
  // An empty text means the id is not 1249, 1270 or 1271, and no box is shown.
  if (const std::wstring text = ConnectFailureText(message_id, product_, share, user, result); !text.empty()) {
    Warning(text);
  }
  return false;
}

bool CWinEx::DisconnectShare(std::wstring& share, bool silent) {
  // Reports success without cancelling when the console did not make the connection. This includes
  // the case where no attempt was ever noted, because made_by_console_ starts false.
  if (!ShareConnectionRecord::MadeByConsole()) return true;
  // Cleared before the cancel, so the next ConnectShare is recorded anew whatever the cancel
  // returns.
  ShareConnectionRecord::ClearAttempt();
  RemoveTrailingBackslash(share);
  const LONG result = tolmira::net::cancel_share_connection(share, true);
  if (result == ERROR_SUCCESS) return true;
  // When silent, every failure returns false without a box, including ERROR_NOT_CONNECTED.
  if (silent) return false;
  // When not silent, a share that is no longer connected counts as disconnected.
  if (result == ERROR_NOT_CONNECTED) return true;
  Warning(DisconnectFailureText(product_, share, result));
  return false;
}

bool CWinEx::GetLoggedOnUser(std::wstring& user, std::wstring& logon_domain, std::wstring& logon_server) const {
  LoggedOnUser logged_on;
  if (!quillane::GetLoggedOnUser(logged_on)) return false;
  user = logged_on.user;
  logon_domain = logged_on.logon_domain;
  logon_server = logged_on.logon_server;
  return true;
}

BOOL CWinEx::IsDomainAdministrator(std::wstring& status, std::wstring& logon_domain) const {
  std::wstring user;
  std::wstring server;
  if (!GetLoggedOnUser(user, logon_domain, server)) {
    // GetLoggedOnUser reports its failure in errno, which is converted here to a Win32-style code
    // for the text.
    Warning(tolmira::text::format(L"Could not determine User and Domain name: %d", tolmira::fs::error_from_errno(errno)));
    return FALSE;
  }
  std::vector<std::wstring> groups;
  const LONG result = GetUserGroups(user, groups);
  // The status is set even when reading the groups failed, so callers can show why.
  status = GroupsStatusText(result);
  // TRUE only when the groups were read and one of them names a domain administrator group.
  return result == ERROR_SUCCESS && HasDomainAdminGroup(groups) ? TRUE : FALSE;
}

bool CWinEx::CopyFolderTree(QWidget* /*owner of the progress the caller shows*/, const tolmira::fs::PathText& source,
                            const tolmira::fs::PathText& destination, const tolmira::fs::TreeProgress& progress) {
  const LONG result = tolmira::fs::copy_tree(source, destination, progress);
  // A cancel stays recorded until TestAndClearAborted; a later successful copy does not reset it.
  if (result == ERROR_CANCELLED) aborted_ = true;
  return result == ERROR_SUCCESS;
}

// Returns the old flag and resets it, so an abort reads true once and false after that.
bool CWinEx::TestAndClearAborted() { return std::exchange(aborted_, false); }

bool CWinEx::MaskAttributesInTree(const std::wstring& path, DWORD mask) const {
  const auto current = tolmira::fs::attributes(path);
  // When the attributes cannot be read, their error code becomes the result, and the box below
  // names it.
  const LONG result = current ? tolmira::fs::set_attributes(path, *current & mask) : current.error();
  if (result != ERROR_SUCCESS) {
    Error(tolmira::text::format(L"Fail to set attributes to file %s : %s", path, GetErrorText(result)));
    return false;
  }
  // A file ends the walk here; a folder goes on into its entries with the same mask.
  if ((*current & FILE_ATTRIBUTE_DIRECTORY) == 0) return true;
  // Adds a backslash only when needed: "C:\src\" gives "C:\src\*", "C:\src" gives "C:\src\*".
  const std::wstring pattern = path.ends_with(L'\\') ? path + L"*" : path + L"\\*";
  const auto entries = tolmira::fs::find_files(pattern);
  if (!entries) {
    Error(tolmira::text::format(L"Fail to get file(s) from %s : %s", path, GetErrorText(entries.error())));
    return false;
  }
  std::wstring folder = path;
  AddTrailingBackslash(folder);
  // A failing child shows its own box but does not change this result. True means the top path was
  // set and listed.
  for (const auto& entry : *entries) MaskAttributesInTree(folder + entry.name, mask);
  return true;
}

std::wstring CWinEx::GetPackageOS(const tolmira::fs::PathText& path, std::wstring_view default_os) const {
  return PackageOS(path, default_os);
}

bool CWinEx::FindScriptLine(std::wstring_view prefix, const tolmira::fs::PathText& path, std::wstring& line) const {
  auto found = ScriptLine(path, prefix);
  if (!found) {
    Error(tolmira::text::format(L"Could not open the file %s: %s", path.text(), GetErrorText(found.error())));
    return false;
  }
  line = std::move(*found);
  return true;
}

bool CWinEx::ReplaceFileLine(const tolmira::fs::PathText& path, std::wstring_view prefix,
                             std::wstring_view new_line) const {
  const LONG result = ReplaceLineInFile(path, prefix, new_line);
  if (result == ERROR_SUCCESS) return true;
  Error(tolmira::text::format(L"Could not open the file %s: %s", path.text(), GetErrorText(result)));
  return false;
}

void CWinEx::Warning(std::wstring_view text) const {
  using namespace tolmira::ui;
  MessageBox(owner_, text, MessageBoxCaption(product_, MB_ICONWARNING), MB_OK | MB_ICONWARNING);
}

void CWinEx::Error(std::wstring_view text) const {
  using namespace tolmira::ui;
  MessageBox(owner_, text, MessageBoxCaption(product_, MB_ICONERROR), MB_OK | MB_ICONERROR);
}

}  // namespace quillane
