#pragma once
// CUserBrowser: picks an account with the user browser library netui2
// (loaded by name, its three entry points looked up by name) and adds it to
// the database's users with every right, with or without the administrator
// flag. Lives for one pick and add.
#include <cstdint>
#include <string>

#include "dbserver/com/IDatabaseComponent.h"
#include "platform/base/win_types.h"
#include "platform/com/servers/server_library.h"
#include "tools/netui2/netui2.h"

class CComponentData;
class QWidget;

namespace quillane {

// The library's file, in the system directory, where it is installed as
// the system's libraries are.
inline constexpr const char* kUserBrowserLibrary = "libnetui2.so";
// The browser's flags.
inline constexpr std::uint32_t kUserBrowserFlags = 0x1008;

class CUserBrowser {
 public:
  // Loads the library; a missing library or entry point is reported at once
  // and makes PickUser refuse.
  CUserBrowser(DbConnection* db, CComponentData* componentData, QWidget* owner, bool administrator);
  ~CUserBrowser();
  CUserBrowser(const CUserBrowser&) = delete;
  CUserBrowser& operator=(const CUserBrowser&) = delete;

  // 1 when an account was picked, 0 when cancelled, -1 when the browser
  // could not be opened (LastError() tells why).
  int PickUser();
  // True when the picked account was stored as a user.
  bool AddUser();

  LONG LastError() const { return lastError_; }
  const std::wstring& AccountName() const { return accountName_; }
  const std::wstring& DomainName() const { return domainName_; }

 private:
  void Warn(const std::wstring& text) const;
  // VIEWNAME of a new user: the current view when public, else the first
  // public view, else empty.
  std::wstring DefaultViewName() const;

  DbConnection* db_ = nullptr;
  CComponentData* componentData_ = nullptr;
  QWidget* owner_ = nullptr;
  bool administrator_ = false;
  tolmira::com::ServerLibrary library_;
  OpenUserBrowserFn open_ = nullptr;
  EnumUserBrowserSelectionFn enumerate_ = nullptr;
  CloseUserBrowserFn close_ = nullptr;
  void* browser_ = nullptr;
  LONG lastError_ = ERROR_SUCCESS;
  std::wstring accountName_;
  std::wstring domainName_;
};

}  // namespace quillane
