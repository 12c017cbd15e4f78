#pragma once
// The snap-in's own pictures, drawn here rather than stored: the folder
// images of the static node (bitmap 235, 16 x 16, and bitmap 231, 32 x 32),
// the snap-in icon (icon 243, 32 x 32) and the scope pane's image strips
// (bitmap 225, 52 images of 16 x 16, and bitmap 228, the same at 32 x 32,
// numbered as the node types use them), and the result pane's toolbar strip
// (bitmap 229, 26 images of 16 x 16, one per button in button order). Pixels that show through are pure
// green, kSnapinMaskColour.
#include "platform/mmc/pictures.h"

inline constexpr int IDB_SMALL_FOLDER = 235;
inline constexpr int IDB_LARGE_FOLDER = 231;
inline constexpr int IDI_SNAPIN = 243;
inline constexpr int IDB_SCOPE_SMALL = 225;
inline constexpr int IDB_SCOPE_LARGE = 228;
inline constexpr int kScopeImageCount = 52;
inline constexpr int IDB_TOOLBAR = 229;
inline constexpr int kToolbarImageCount = 26;

inline constexpr COLORREF kSnapinMaskColour = RGB(0, 255, 0);

// A new bitmap of that id, which the caller frees with DeleteObject; null for
// an id the snap-in has no bitmap of.
HBITMAP LoadSnapinBitmap(int id);
// A new icon of that id, which the caller frees with DestroyIcon; null for an
// id the snap-in has no icon of.
HICON LoadSnapinIcon(int id);
