#pragma once
// The wait of a file transfer that a version-3 agent delegates to its FTP
// client, and where a fetch puts the terminal's file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The base wait in seconds: the DWORD "FTPTimeout" of the service settings
// key, 240 when it cannot be read.
inline constexpr int kDefaultFileDelegationSeconds = 240;
int FileDelegationSeconds();

// The wait for sending a file whose server copy has `localCopyBytes` bytes
// (none named: no value): the base, plus 2 seconds per whole kilobyte and
// 20 seconds for a file that is not empty.
int SendFileDelegationSeconds(int baseSeconds, std::optional<std::uint64_t> localCopyBytes);

// The FTP server of a repository serves the repository's share at its top:
// a path into `share` (\\SERVER\SHARE, with or without the leading
// backslashes that a script removes) is given without that part, and any
// other path, already relative to the repository, as it stands.
std::wstring FtpPathOfRepositoryFile(std::wstring_view path, std::wstring_view share);

// Where a fetch from a version-3 terminal sends the terminal's file: the
// library's own FTP server (never the object's) and the path there of the
// repository file `destination`, the library's share being the repository.
struct DelegatedFetchTarget {
  std::wstring deliveryType;
  std::wstring server;
  std::wstring user;
  std::wstring password;
  std::wstring path;
};
DelegatedFetchTarget FetchTarget(std::wstring_view destination);
