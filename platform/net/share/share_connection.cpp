/*
 * Keeps this process's connections to shares. add_share_connection cuts \\HOST\SHARE out of the
 * remote path and maps both that root and the full path to local folders. It then checks that the
 * folders exist, checks the account against the share's account file and checks access, before
 * recording the connection. Connections live in one process-wide table guarded by a mutex and
 * keyed by the lexically normalized mapped folder. cancel_share_connection and is_share_connected
 * build that same key through connection_key, so the three calls agree on what counts as one
 * connection.
 */
#include "platform/net/share/share_connection.h"

#include <unistd.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

#include "platform/fs/paths/path_map.h"
#include "platform/fs/paths/roots.h"
#include "platform/net/share/share_account.h"
#include "platform/text/text.h"

namespace tolmira::net {

namespace {

namespace stdfs = std::filesystem;

// The \\HOST\SHARE part of a share path; none when the text is not one.
std::optional<std::wstring> share_root(const fs::PathText& remote) {
  if (remote.is_native()) return std::nullopt;
  const std::wstring& text = remote.text();
  if (text.size() < 3 || !fs::is_separator(text[0]) || !fs::is_separator(text[1])) return std::nullopt;
  std::size_t host_end = 2;
  while (host_end < text.size() && !fs::is_separator(text[host_end])) ++host_end;
  std::size_t share_end = host_end + 1;
  while (share_end < text.size() && !fs::is_separator(text[share_end])) ++share_end;
  // This refuses an empty host ("\\\x"), a missing share ("\\srv") and an empty share name. For
  // "\\srv\docs\a", host_end is 5, share_end is 10 and the result is "\\srv\docs".
  if (host_end == 2 || host_end == text.size() || share_end == host_end + 1) return std::nullopt;
  return L"\\\\" + text.substr(2, share_end - 2);
}

bool is_folder(const stdfs::path& path) {
  std::error_code ec;
  // Errors count as not a folder.
  return stdfs::is_directory(path, ec);
}

// The connections of this process: mapped folder -> account.
class ConnectionTable {
 public:
  std::optional<std::wstring> account_of(const std::string& folder) {
    const std::lock_guard guard(lock_);
    const auto it = connections_.find(folder);
    if (it == connections_.end()) return std::nullopt;
    return it->second;
  }
  void add(const std::string& folder, std::wstring user) {
    const std::lock_guard guard(lock_);
    // emplace leaves an existing entry for the folder unchanged.
    connections_.emplace(folder, std::move(user));
  }
  bool remove(const std::string& folder) {
    const std::lock_guard guard(lock_);
    return connections_.erase(folder) > 0;
  }

 private:
  std::mutex lock_;
  std::map<std::string, std::wstring> connections_;
};

ConnectionTable& connections() {
  static ConnectionTable table;
  return table;
}

// The key of a connection: the mapped folder, without a trailing separator.
std::optional<std::string> connection_key(const fs::PathText& remote) {
  if (!share_root(remote)) return std::nullopt;
  const auto mapped = fs::map_path(remote);
  if (!mapped) return std::nullopt;
  // The same normalization as in add_share_connection, so that both build identical keys.
  return mapped->lexically_normal().native();
}

}  // namespace

LONG add_share_connection(const fs::PathText& remote, std::wstring_view user, std::wstring_view password,
                          DWORD /*flags*/) {
  const auto root = share_root(remote);
  if (!root) return ERROR_BAD_NET_NAME;
  const auto root_folder = fs::map_path(fs::PathText(*root));
  if (!root_folder) return root_folder.error();
  // Without a folder for the share, the host still counts as known when its folder exists. Shares
  // placed directly under shares_dir also count as known.
  if (!is_folder(*root_folder)) {
    // Nothing mounted for another host at all: the host is unknown.
    const bool host_known = root_folder->parent_path() == fs::shares_dir() || is_folder(root_folder->parent_path());
    return host_known ? ERROR_BAD_NET_NAME : ERROR_BAD_NETPATH;
  }
  const auto folder = fs::map_path(remote);
  if (!folder) return folder.error();
  if (!is_folder(*folder)) return ERROR_BAD_NET_NAME;

  const std::string key = folder->lexically_normal().native();
  // A folder that is already connected is admitted again for the same user (compared without case)
  // and the password is not checked. Another user gets a conflict.
  if (const auto connected = connections().account_of(key)) {
    return text::iequals(*connected, user) ? ERROR_SUCCESS : ERROR_SESSION_CREDENTIAL_CONFLICT;
  }
  // The account file is taken from the share's root folder, even when remote names a subfolder.
  if (const LONG admitted = check_share_account(*root_folder, text::narrow(user), text::narrow(password));
      admitted != ERROR_SUCCESS) {
    return admitted;
  }
  // The process needs read and search permission on the folder itself before the connection is
  // recorded.
  if (::access(folder->c_str(), R_OK | X_OK) != 0) return ERROR_ACCESS_DENIED;
  connections().add(key, std::wstring(user));
  return ERROR_SUCCESS;
}

LONG cancel_share_connection(const fs::PathText& remote, bool /*force*/) {
  const auto key = connection_key(remote);
  return key && connections().remove(*key) ? ERROR_SUCCESS : ERROR_NOT_CONNECTED;
}

bool is_share_connected(const fs::PathText& remote) {
  const auto key = connection_key(remote);
  return key && connections().account_of(*key).has_value();
}

}  // namespace tolmira::net
