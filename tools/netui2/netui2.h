#pragma once
// netui2: the user browser that the console loads by name at run time. It
// shows this machine's users and groups, as the name service gives them
// (getpwent, getgrent: local files and any directory the system is joined
// to), in a modal Qt dialog, and hands out the account picked. The domain
// of every account is this machine's name, as the console's own user name
// has it. The application's Qt instance must exist; the dialog runs on the
// calling (user-interface) thread.
#include <cstdint>

// The request of OpenUserBrowser. `cancelled` is set non-zero by the
// browser when the administrator cancels; `size`, `scope`, `flags` and the
// reserved fields are the caller's values, which the browser keeps but
// does not interpret.
struct USERBROWSER_REQUEST {
  std::uint32_t size;
  std::uint32_t cancelled;
  std::uint32_t scope;
  std::uint32_t reserved1;
  const wchar_t* title;
  std::uint32_t reserved2;
  std::uint32_t flags;
  std::uint32_t reserved3;
  std::uint32_t reserved4;
};

// What EnumUserBrowserSelection writes at the start of the caller's buffer;
// the texts follow it in the same buffer.
struct USERBROWSER_SELECTION {
  std::uint32_t size;
  std::uint32_t kind;  // kUserBrowserUser or kUserBrowserGroup
  const wchar_t* fullName;
  const wchar_t* accountName;
  const wchar_t* domainName;
};

inline constexpr std::uint32_t kUserBrowserUser = 1;
inline constexpr std::uint32_t kUserBrowserGroup = 2;

// The entry points, looked up by these names.
using OpenUserBrowserFn = void* (*)(USERBROWSER_REQUEST* request);
using EnumUserBrowserSelectionFn = int (*)(void* browser, void* buffer, std::uint32_t size);
using CloseUserBrowserFn = int (*)(void* browser);
inline constexpr const char* kOpenUserBrowser = "OpenUserBrowser";
inline constexpr const char* kEnumUserBrowserSelection = "EnumUserBrowserSelection";
inline constexpr const char* kCloseUserBrowser = "CloseUserBrowser";
