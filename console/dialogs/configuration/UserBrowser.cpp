/*
 * Wraps the netui2 user browser and adds the account it returns as a database user. The
 * constructor loads the library and looks up the open, enumerate and close entries. PickUser must
 * run before AddUser, since it fills accountName_ and domainName_. AddUser grants every right in
 * kRights, sets ADMIN from the constructor flag and picks a default view. browser_ is held only
 * during a pick, or until the destructor closes it.
 */
#include "console/dialogs/configuration/UserBrowser.h"

#include <array>
#include <list>

#include "console/controls/MessageBoxes.h"
#include "console/scope/ComponentData.h"
#include "platform/fs/paths/roots.h"
#include "platform/text/text.h"

namespace quillane {
namespace {

constexpr const wchar_t* kNoLibraryText = L"Can't load netui2.dll library";
constexpr const wchar_t* kNoOpenText = L"Can't find OpenUserBrowser() in netui2.dll";
constexpr const wchar_t* kNoEnumText = L"Can't find EnumUserBrowserSelection() in netui2.dll";
constexpr const wchar_t* kNoCloseText = L"Can't find CloseUserBrowser() in netui2.dll";
constexpr const wchar_t* kEmptyUserText = L"The username is empty";
constexpr const wchar_t* kTitle = L"Pick a user";
constexpr std::uint32_t kSelectionBufferSize = 10240;


// Every right of a user record but ADMIN.
constexpr BOOL PERMISSINFO::*kRights[] = {
    &PERMISSINFO::CRTCLVWS, &PERMISSINFO::CHGCLGRP, &PERMISSINFO::CHGCLINFO,  &PERMISSINFO::CLSEARCH,
    &PERMISSINFO::DELCLNT,  &PERMISSINFO::SWMGR,    &PERMISSINFO::CRTSWCAT,   &PERMISSINFO::REGISTER,
    &PERMISSINFO::DISTRSW,  &PERMISSINFO::MODPEND,  &PERMISSINFO::REPORT,     &PERMISSINFO::SUBNET,
    &PERMISSINFO::ARCHIVELOG, &PERMISSINFO::REMOTESDW, &PERMISSINFO::MANADDCLIENT};

}  // namespace

CUserBrowser::CUserBrowser(DbConnection* db, CComponentData* componentData, QWidget* owner, bool administrator)
    : db_(db), componentData_(componentData), owner_(owner), administrator_(administrator),
      library_(tolmira::fs::system_dir() / kUserBrowserLibrary) {
  // When the library is missing, all three entries stay null and only this warning shows.
  // Otherwise each missing entry gets its own warning.
  if (!library_.is_loaded()) {
    Warn(kNoLibraryText);
    return;
  }
  open_ = library_.entry<OpenUserBrowserFn>(kOpenUserBrowser);
  if (open_ == nullptr) Warn(kNoOpenText);
  enumerate_ = library_.entry<EnumUserBrowserSelectionFn>(kEnumUserBrowserSelection);
  if (enumerate_ == nullptr) Warn(kNoEnumText);
  close_ = library_.entry<CloseUserBrowserFn>(kCloseUserBrowser);
  if (close_ == nullptr) Warn(kNoCloseText);
}

CUserBrowser::~CUserBrowser() {
  if (browser_ != nullptr && close_ != nullptr) close_(browser_);
}

void CUserBrowser::Warn(const std::wstring& text) const { MsgBoxText(text, owner_, kBoxWarning); }

// All three entries are required, since every successful path both enumerates and closes.
int CUserBrowser::PickUser() {
  if (open_ == nullptr || enumerate_ == nullptr || close_ == nullptr) {
    lastError_ = ERROR_NOT_SUPPORTED;
    return -1;
  }
  USERBROWSER_REQUEST request{};
  request.size = sizeof(request);
  request.scope = 1;
  request.title = kTitle;
  request.flags = kUserBrowserFlags;
  browser_ = open_(&request);
  // Cancellation is checked before the null handle. A cancelled open that still returned a handle
  // is closed, and the result is 0, not an error.
  if (request.cancelled != 0) {
    if (browser_ != nullptr) close_(browser_);
    browser_ = nullptr;
    return 0;
  }
  if (browser_ == nullptr) {
    lastError_ = ERROR_NOT_SUPPORTED;
    return -1;
  }
  // The buffer is aligned for USERBROWSER_SELECTION because its start is read as that struct. The
  // pointers inside it are copied into strings before the browser is closed.
  alignas(USERBROWSER_SELECTION) std::array<char, kSelectionBufferSize> buffer{};
  if (enumerate_(browser_, buffer.data(), kSelectionBufferSize) != 0) {
    const auto* selection = reinterpret_cast<const USERBROWSER_SELECTION*>(buffer.data());
    domainName_ = selection->domainName != nullptr ? selection->domainName : L"";
    // The account name is taken only when a domain came back. If enumeration fails, the result is
    // still 1 with the names unchanged.
    if (!domainName_.empty() && selection->accountName != nullptr) accountName_ = selection->accountName;
  }
  close_(browser_);
  browser_ = nullptr;
  return 1;
}

bool CUserBrowser::AddUser() {
  IDatabaseComponent* database = componentData_ != nullptr ? componentData_->Database() : nullptr;
  if (database == nullptr || db_ == nullptr) {
    MsgBoxText(kNullPointerText, owner_, kBoxError);
    return false;
  }
  // Trimming happens before the empty check, so an all-space name is refused.
  accountName_ = tolmira::text::trim(accountName_);
  if (accountName_.empty()) {
    Warn(kEmptyUserText);
    return false;
  }
  std::list<PERMISSINFO>* users = nullptr;
  if (database->GetUserPermissionList(db_, &users) && users != nullptr) {
    for (const PERMISSINFO& user : *users) {
      if (user.USERID == accountName_) return false;
    }
  } else {
    Warn(*database->GetLastErrorText());
  }
  PERMISSINFO record;
  record.USERID = domainName_ + L"\\" + accountName_;
  record.ADMIN = administrator_ ? TRUE : FALSE;
  for (const auto right : kRights) record.*right = TRUE;
  record.VIEWNAME = DefaultViewName();
  if (!database->SetUserPermission(db_, &record.USERID, &record)) {
    Warn(*database->GetLastErrorText());
    return false;
  }
  return true;
}

std::wstring CUserBrowser::DefaultViewName() const {
  IDatabaseComponent* database = componentData_->Database();
  tag_VIEWINFO* current = nullptr;
  // A current view that is not public falls through to the first public view in the list.
  if (database->GetCurrentViewInfo(db_, &current) && current != nullptr && current->PUBLIC) return current->VIEWNAME;
  std::list<tag_VIEWINFO>* views = nullptr;
  if (!database->GetViewList(db_, &views) || views == nullptr) {
    Warn(*database->GetLastErrorText());
    return {};
  }
  for (const tag_VIEWINFO& view : *views) {
    if (view.PUBLIC) return view.VIEWNAME;
  }
  return {};
}

}  // namespace quillane
