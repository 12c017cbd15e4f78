/*
 * Reads a new permission snapshot from the database for each question, so the wizard sees rights
 * changed since it opened. Any warning raised while the snapshot is read is shown in a box with no
 * owner window.
 */
#include "console/packages/PackageRights.h"

#include <string>

#include "console/controls/MessageBoxes.h"
#include "console/scope/rights/PermissionRefusal.h"
#include "console/scope/rights/Permissions.h"

namespace quillane {
namespace {

CPermissions Snapshot(IDatabaseComponent* database, DbConnection* db) {
  return CPermissions(database, db, [](const std::wstring& text) { MsgBoxCString(text, nullptr, kBoxWarning); });
}

}  // namespace

bool CurrentUserIsAdministrator(IDatabaseComponent* database, DbConnection* db) {
  return Snapshot(database, db).ADMIN != FALSE;
}

bool MayRegisterPackages(IDatabaseComponent* database, DbConnection* db) {
  return CheckPermission(Snapshot(database, db), &CPermissions::REGISTER, kNoPackageRightText,
                         ShowPermissionRefusal) != FALSE;
}

}  // namespace quillane
