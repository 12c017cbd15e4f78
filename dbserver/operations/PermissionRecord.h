#pragma once
// The rights test of the operations that read the current user's whole
// PERMISSINFO record (GetUserPermission) rather than asking one right's test.
#include <string>
#include <string_view>

#include "dbserver/operations/DatabaseIF.h"

// TRUE when the current user is an administrator or holds `right`.
// Otherwise FALSE with "Failed to get permission info for <user>" when the
// record cannot be read, or "<user> <refusal>" when neither is set.
inline BOOL HasAdminOrRight(CDatabaseIF& server, DbConnection* db, BOOL PERMISSINFO::*right,
                            std::wstring_view refusal) {
  const std::wstring user = server.GetCurrentUser();
  PERMISSINFO* permission = nullptr;
  if (!server.GetUserPermission(db, nullptr, &permission)) {
    server.SetLastErrorText(L"Failed to get permission info for " + user);
    return FALSE;
  }
  if (permission->ADMIN || permission->*right) return TRUE;
  server.SetLastErrorText(user + L" " + std::wstring(refusal));
  return FALSE;
}
