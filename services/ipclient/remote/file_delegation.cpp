/*
 * Works out how long to wait for a file transfer that a version-3 agent delegates to its FTP
 * client, and where a fetch puts the file. The base wait comes from the registry. The send wait
 * adds time for the file's size. FetchTarget joins the global transfer settings with the
 * destination path, from which the repository share's prefix is removed.
 */
#include "services/ipclient/remote/file_delegation.h"

#include <algorithm>
#include <cwctype>
#include <limits>

#include "common/service_config_names.h"
#include "platform/registry/registry.h"
#include "services/ipclient/brantock_globals.h"

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

std::wstring_view WithoutLeadingSeparators(std::wstring_view path) {
  const auto first = std::find_if_not(path.begin(), path.end(), IsSeparator);
  return path.substr(static_cast<std::size_t>(first - path.begin()));
}

// Equal texts, letter case and the kind of separator aside.
bool SamePathText(std::wstring_view a, std::wstring_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
           // A backslash matches a slash either way; other characters are compared after towlower.
           return (IsSeparator(x) && IsSeparator(y)) || std::towlower(x) == std::towlower(y);
         });
}

}  // namespace

int FileDelegationSeconds() {
  DWORD seconds = 0;
  const LONG read = tolmira::registry::read_dword(tolmira::registry::HKEY_LOCAL_MACHINE, config_names::kServiceRootKey,
                                                  L"FTPTimeout", seconds);
  // A value too large for int also falls back to the default, so the cast below cannot wrap.
  if (read != ERROR_SUCCESS || seconds > static_cast<DWORD>(std::numeric_limits<int>::max())) {
    return kDefaultFileDelegationSeconds;
  }
  return static_cast<int>(seconds);
}

int SendFileDelegationSeconds(int baseSeconds, std::optional<std::uint64_t> localCopyBytes) {
  if (!localCopyBytes || *localCopyBytes == 0) return baseSeconds;
  constexpr std::uint64_t kLimit = std::numeric_limits<int>::max();
  // Base 240 with 10,500 bytes: 10,500 / 1024 = 10 whole kilobytes, so 240 + 20 + 20 = 280
  // seconds. The sum is clamped to the int maximum.
  const std::uint64_t total = static_cast<std::uint64_t>(baseSeconds) + 2 * (*localCopyBytes / 1024) + 20;
  return static_cast<int>(std::min(total, kLimit));
}

std::wstring FtpPathOfRepositoryFile(std::wstring_view path, std::wstring_view share) {
  const std::wstring_view inShare = WithoutLeadingSeparators(path);
  const std::wstring_view shareName = WithoutLeadingSeparators(share);
  if (shareName.empty() || inShare.size() <= shareName.size() || !IsSeparator(inShare[shareName.size()]) ||
      !SamePathText(inShare.substr(0, shareName.size()), shareName)) {
    return std::wstring(path);
  }
  return std::wstring(inShare.substr(shareName.size() + 1));
}

DelegatedFetchTarget FetchTarget(std::wstring_view destination) {
  const GlobalTransferSettings global = GetGlobalTransferSettings();
  // Server and credentials come only from the global settings; only the path depends on
  // destination.
  return {global.deliveryType, global.ftpServer, global.ftpUser, global.ftpPassword,
          FtpPathOfRepositoryFile(destination, global.share)};
}
