#pragma once
// Connections to shared folders (\\HOST\SHARE\...). A share is reached
// through the path mapping of platform/fs: a share of this machine lies under
// $TOLMIRA_ROOT/shares, one of another machine under $TOLMIRA_ROOT/net/HOST,
// where the administrator mounts it. Connecting checks that the folder is
// there and readable and that the share admits the account
// (share_account.h), and records the connection for this process; nothing
// is mounted. Results are Win32 codes.
#include <string_view>

#include "platform/base/win_types.h"
#include "platform/fs/paths/path_text.h"

namespace tolmira::net {

// Flag of add_share_connection: remember the connection in the user's
// profile. Connections here last as long as the process; the flag is
// accepted and has no further effect.
inline constexpr DWORD CONNECT_UPDATE_PROFILE = 0x00000001;

// Connects to `remote`, a share or a folder below one, with the account
// `user` / `password` (no local device name). Results:
//   ERROR_SUCCESS          connected, or already connected with this account
//   ERROR_BAD_NET_NAME     not a share path, or no such share or folder
//   ERROR_BAD_NETPATH      no such host (nothing mounted for it)
//   ERROR_BAD_PATHNAME     a ".." leaving the share
//   ERROR_LOGON_FAILURE    the share does not admit the account
//   ERROR_ACCESS_DENIED    the folder cannot be read
//   ERROR_SESSION_CREDENTIAL_CONFLICT  already connected with another account
LONG add_share_connection(const fs::PathText& remote, std::wstring_view user, std::wstring_view password,
                          DWORD flags);

// Cancels this process's connection to `remote`: ERROR_SUCCESS, or
// ERROR_NOT_CONNECTED when there is none. Open files are not affected, so
// `force` changes nothing.
LONG cancel_share_connection(const fs::PathText& remote, bool force);

// Whether this process holds a connection to `remote`.
bool is_share_connected(const fs::PathText& remote);

}  // namespace tolmira::net
