#pragma once
// The check that a guarded command makes against a rights snapshot, and the
// refusal it shows: the information dialog under the caption
// "No <product> Permissions" with bitmap 252 and the command's own text,
// which names the missing permission.
#include <functional>
#include <string>

#include "console/controls/ConsolePictures.h"
#include "console/scope/rights/Permissions.h"

// The information dialog: caption, text and the id of its bitmap.
using InformationDisplay = std::function<void(const std::wstring& caption, const std::wstring& text, int bitmapId)>;

inline constexpr int kNoPermissionsBitmap = quillane::IDB_NO_PERMISSIONS;

// "No %s Permissions" with the product name.
std::wstring NoPermissionsCaption();

// The console's refusal: the information dialog with the caption, the text
// and the bitmap.
void ShowPermissionRefusal(const std::wstring& caption, const std::wstring& text, int bitmapId);

// TRUE when the snapshot holds ADMIN or `right`; otherwise `show` gets the
// refusal with `refusalText` and the result is FALSE.
BOOL CheckPermission(const CPermissions& permissions, BOOL CPermissions::*right, const std::wstring& refusalText,
                     const InformationDisplay& show);
