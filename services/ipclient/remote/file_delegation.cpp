#include "services/ipclient/remote/file_delegation.h"

#include <limits>

#include "common/service_config_names.h"
#include "platform/registry/registry.h"

int FileDelegationSeconds() {
  DWORD seconds = 0;
  const LONG read = tolmira::registry::read_dword(tolmira::registry::HKEY_LOCAL_MACHINE, config_names::kServiceRootKey,
                                                  L"FTPTimeout", seconds);
  if (read != ERROR_SUCCESS || seconds > static_cast<DWORD>(std::numeric_limits<int>::max())) {
    return kDefaultFileDelegationSeconds;
  }
  return static_cast<int>(seconds);
}

int SendFileDelegationSeconds(int baseSeconds, std::optional<std::uint64_t> localCopyBytes) {
  if (!localCopyBytes || *localCopyBytes == 0) return baseSeconds;
  constexpr std::uint64_t kLimit = std::numeric_limits<int>::max();
  const std::uint64_t total = static_cast<std::uint64_t>(baseSeconds) + 2 * (*localCopyBytes / 1024) + 20;
  return static_cast<int>(std::min(total, kLimit));
}
