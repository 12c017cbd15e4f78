#pragma once
// The library's process-wide settings: what the service hands over at start
// and whenever it refreshes its run-time parameters, and what every
// PV_IP_Obj falls back to.
//
// The text setters keep the previous value and return 0 for a null or empty
// text or one of 259 characters or more; otherwise they store it and return 1.
// Every setting may be read and written from any thread.

#include <cstdint>
#include <string>
#include "platform/base/export.h"

TOLMIRA_API int SetGlobalUID(const wchar_t* text);
TOLMIRA_API int SetGlobalPWD(const wchar_t* text);
TOLMIRA_API int SetGlobalDomain(const wchar_t* text);
TOLMIRA_API int SetGlobalShare(const wchar_t* text);
TOLMIRA_API int SetGlobalFTPServer(const wchar_t* text);
TOLMIRA_API int SetGlobalFTPUID(const wchar_t* text);
TOLMIRA_API int SetGlobalFTPPWD(const wchar_t* text);
TOLMIRA_API int SetDeliveryType(const wchar_t* text);

// A copy of the stored share text.
TOLMIRA_API std::wstring GetGlobalShare();

// Wake-on-LAN rounds and the delay between them in seconds; a value below 1
// keeps the previous one.
TOLMIRA_API void SetWOL_Retries(long rounds);
TOLMIRA_API void SetWOL_RetryDelay(long seconds);

// A consistent copy of every setting.
struct GlobalTransferSettings {
  std::wstring baseDirectory;
  std::wstring shareUser;
  std::wstring sharePassword;
  std::wstring shareDomain;
  std::wstring share;
  std::wstring ftpServer;
  std::wstring ftpUser;
  std::wstring ftpPassword;
  std::wstring deliveryType;
  long wolRetries = 4;
  long wolRetryDelay = 5;
};
TOLMIRA_API GlobalTransferSettings GetGlobalTransferSettings();

// Stores the base directory under the same rules as the text setters.
TOLMIRA_API int SetBaseDirectory(const wchar_t* text);

// The TCP port of the terminals' agents: 44955, unless a test or a site
// with agents on another port sets a different one.
inline constexpr std::uint16_t kDefaultAgentPort = 44955;
TOLMIRA_API void SetAgentPort(std::uint16_t port);
TOLMIRA_API std::uint16_t GetAgentPort();
