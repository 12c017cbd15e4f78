/*
 * Checks one permission flag, with the ADMIN flag granting every right. On refusal it shows a box
 * whose caption carries the product name.
 */
#include "console/scope/PermissionRefusal.h"

#include "console/module/SnapinIds.h"
#include "platform/text/format.h"

namespace {

// String 659.
constexpr const wchar_t* kNoPermissionsCaption = L"No %s Permissions";

}  // namespace

std::wstring NoPermissionsCaption() { return tolmira::text::format(kNoPermissionsCaption, kProductName); }

// The pointer-to-member lets this one function test any flag of CPermissions. Nothing is shown
// when it returns TRUE.
BOOL CheckPermission(const CPermissions& permissions, BOOL CPermissions::*right, const std::wstring& refusalText,
                     const InformationDisplay& show) {
  if (permissions.ADMIN != FALSE || permissions.*right != FALSE) return TRUE;
  show(NoPermissionsCaption(), refusalText, kNoPermissionsBitmap);
  return FALSE;
}
