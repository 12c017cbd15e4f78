#pragma once
// The accounts that may connect to a share. A share may carry an account
// file beside its folder, named like the folder with ".account" added
// ($TOLMIRA_ROOT/shares/SHARE.account, $TOLMIRA_ROOT/net/HOST/SHARE.account),
// with one account a line:
//
//   user:password-hash
//
// The hash is a crypt(3) hash such as `mkpasswd` or `openssl passwd -6`
// makes; user names compare without regard to case. Blank lines and lines
// beginning with '#' are skipped. A share without the file admits every
// account, as the administrator mounted it.
#include <filesystem>
#include <string_view>

#include "platform/base/win_types.h"

namespace tolmira::net {

// The account file of the share whose folder is `share_folder`.
std::filesystem::path share_account_file(const std::filesystem::path& share_folder);

// ERROR_SUCCESS when the share admits the account, ERROR_LOGON_FAILURE when
// it does not (also when its account file exists but cannot be read).
LONG check_share_account(const std::filesystem::path& share_folder, std::string_view user,
                         std::string_view password);

}  // namespace tolmira::net
