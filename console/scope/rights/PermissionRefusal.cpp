#include "console/scope/rights/PermissionRefusal.h"

#include "console/app/SnapinIds.h"
#include "console/controls/ConsoleStrings.h"
#include "console/controls/DlgInformation.h"
#include "platform/text/format.h"

namespace {

// String 659.
constexpr UINT IDS_NO_PERMISSIONS_CAPTION = 659;
constexpr const wchar_t* kNoPermissionsCaption = L"No %s Permissions";

}  // namespace

std::wstring NoPermissionsCaption() { return tolmira::text::format(kNoPermissionsCaption, kProductName); }

void ShowPermissionRefusal(const std::wstring&, const std::wstring& text, int bitmapId) {
  quillane::AddConsoleStrings({{IDS_NO_PERMISSIONS_CAPTION, kNoPermissionsCaption}});
  quillane::CDlgInformation dialog(text, std::nullopt, IDS_NO_PERMISSIONS_CAPTION, static_cast<UINT>(bitmapId));
  dialog.DoModal();
}

BOOL CheckPermission(const CPermissions& permissions, BOOL CPermissions::*right, const std::wstring& refusalText,
                     const InformationDisplay& show) {
  if (permissions.ADMIN != FALSE || permissions.*right != FALSE) return TRUE;
  show(NoPermissionsCaption(), refusalText, kNoPermissionsBitmap);
  return FALSE;
}
