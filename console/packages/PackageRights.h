#pragma once
// The rights that the package wizard and the software dialogs test, read
// afresh from the database each time.
#include "dbserver/com/IDatabaseComponent.h"

namespace quillane {

// The refusal of the register right (REGISTER).
inline constexpr const wchar_t* kNoPackageRightText =
    L"You do not have permission to create or edit software packages.  Please contact your administrator to "
    L"obtain permission.";

// Whether the current user of the database is an administrator; a
// snapshot that cannot be read shows its warning and says no.
bool CurrentUserIsAdministrator(IDatabaseComponent* database, DbConnection* db);
// ADMIN or REGISTER; otherwise the permission refusal, and false.
bool MayRegisterPackages(IDatabaseComponent* database, DbConnection* db);

}  // namespace quillane
