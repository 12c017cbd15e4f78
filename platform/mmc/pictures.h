#pragma once
// Pictures handed between a snap-in and the console: image strips (a row of
// equal square images side by side), folder images and icons. A picture is
// plain pixels in memory; the console host turns it into what it draws.
#include <cstdint>
#include <vector>

#include "platform/base/win_types.h"

// A colour as 0x00BBGGRR.
using COLORREF = DWORD;

constexpr COLORREF RGB(BYTE red, BYTE green, BYTE blue) {
  return static_cast<COLORREF>(red) | (static_cast<COLORREF>(green) << 8) | (static_cast<COLORREF>(blue) << 16);
}
constexpr BYTE GetRValue(COLORREF colour) { return static_cast<BYTE>(colour & 0xFF); }
constexpr BYTE GetGValue(COLORREF colour) { return static_cast<BYTE>((colour >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF colour) { return static_cast<BYTE>((colour >> 16) & 0xFF); }

namespace tolmira::mmc {

// `width` x `height` pixels, row by row from the top left.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> pixels;
};

struct BitmapObject;
struct IconObject;

}  // namespace tolmira::mmc

// Handles of pictures. Whoever creates one frees it: DeleteObject for a
// bitmap, DestroyIcon for an icon. Null is no picture.
using HBITMAP = tolmira::mmc::BitmapObject*;
using HICON = tolmira::mmc::IconObject*;

// A new bitmap holding `picture`; null when the picture's pixel count does
// not match its size or the size is not positive.
HBITMAP CreateBitmapFromPicture(const tolmira::mmc::Picture& picture);
// A new icon holding `picture`; null as above.
HICON CreateIconFromPicture(const tolmira::mmc::Picture& picture);
// The pixels of a bitmap or icon; null for a null handle.
const tolmira::mmc::Picture* GetBitmapPicture(HBITMAP bitmap);
const tolmira::mmc::Picture* GetIconPicture(HICON icon);
// Free a picture; FALSE for a null handle.
BOOL DeleteObject(HBITMAP bitmap);
BOOL DestroyIcon(HICON icon);
