#pragma once
// The wait of a file transfer that a version-3 agent delegates to its FTP
// client.

#include <cstdint>
#include <optional>

// The base wait in seconds: the DWORD "FTPTimeout" of the service settings
// key, 240 when it cannot be read.
inline constexpr int kDefaultFileDelegationSeconds = 240;
int FileDelegationSeconds();

// The wait for sending a file whose server copy has `localCopyBytes` bytes
// (none named: no value): the base, plus 2 seconds per whole kilobyte and
// 20 seconds for a file that is not empty.
int SendFileDelegationSeconds(int baseSeconds, std::optional<std::uint64_t> localCopyBytes);
