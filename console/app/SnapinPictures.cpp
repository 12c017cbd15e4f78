#include "console/app/SnapinPictures.h"

#include <algorithm>
#include <array>

namespace {

using tolmira::mmc::Picture;

constexpr COLORREF kFolderFill = RGB(255, 208, 64);
constexpr COLORREF kOutline = RGB(128, 96, 0);
constexpr COLORREF kScreen = RGB(0, 64, 160);
constexpr COLORREF kCase = RGB(192, 192, 192);
constexpr COLORREF kPaper = RGB(255, 255, 255);

// One colour per image family, so that neighbouring images differ.
constexpr std::array<COLORREF, 13> kPalette = {
    RGB(255, 208, 64), RGB(96, 160, 255), RGB(64, 192, 96),  RGB(224, 96, 96),  RGB(176, 112, 224),
    RGB(240, 160, 48), RGB(64, 192, 192), RGB(160, 160, 160), RGB(200, 200, 64), RGB(128, 96, 64),
    RGB(255, 128, 192), RGB(32, 96, 160), RGB(96, 128, 32)};

// Images of result items (clients, packages, users, updates, log entries,
// preferences) are leaves; the others are folders, the open form one index
// after the closed one.
constexpr std::array<int, 9> kLeafImages = {18, 34, 35, 38, 41, 42, 43, 44, 45};

Picture Blank(int size) {
  return Picture{size, size, std::vector<COLORREF>(static_cast<std::size_t>(size * size), kSnapinMaskColour)};
}

// Fills the rectangle [left, right) x [top, bottom), with a border of `edge`.
void Box(Picture& picture, int left, int top, int right, int bottom, COLORREF fill, COLORREF edge) {
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const bool border = y == top || y == bottom - 1 || x == left || x == right - 1;
      picture.pixels[static_cast<std::size_t>(y * picture.width + x)] = border ? edge : fill;
    }
  }
}

// A folder: a tab at the top left above the body.
Picture Folder(int size) {
  Picture picture = Blank(size);
  const int unit = size / 16;
  Box(picture, 1 * unit, 2 * unit, 7 * unit, 5 * unit, kFolderFill, kOutline);
  Box(picture, 1 * unit, 4 * unit, 15 * unit, 14 * unit, kFolderFill, kOutline);
  return picture;
}

// A leaf: a sheet with a coloured band.
Picture Leaf(int size, COLORREF colour) {
  Picture picture = Blank(size);
  const int unit = size / 16;
  Box(picture, 3 * unit, 1 * unit, 13 * unit, 15 * unit, kPaper, kOutline);
  Box(picture, 4 * unit, 3 * unit, 12 * unit, 7 * unit, colour, colour);
  return picture;
}

// Scope image `index` at `size`.
Picture ScopeImage(int index, int size) {
  if (std::find(kLeafImages.begin(), kLeafImages.end(), index) != kLeafImages.end()) {
    return Leaf(size, kPalette[static_cast<std::size_t>(index) % kPalette.size()]);
  }
  // A closed folder and its open form share their colour.
  const COLORREF colour = kPalette[static_cast<std::size_t>(index / 2) % kPalette.size()];
  Picture picture = Folder(size);
  // The folder's body in the family colour; an open folder shows paper in it.
  const int unit = size / 16;
  Box(picture, 2 * unit, 5 * unit, 14 * unit, 13 * unit, index % 2 == 0 ? colour : kPaper, colour);
  return picture;
}

// `count` images of `size` side by side, image `index` drawn by `draw`.
template <typename Draw>
Picture Strip(int count, int size, Draw draw) {
  Picture strip{size * count, size, {}};
  strip.pixels.resize(static_cast<std::size_t>(strip.width * size));
  for (int index = 0; index < count; ++index) {
    const Picture image = draw(index);
    for (int y = 0; y < size; ++y) {
      std::copy_n(image.pixels.begin() + y * size, size, strip.pixels.begin() + y * strip.width + index * size);
    }
  }
  return strip;
}

Picture ScopeStrip(int size) {
  return Strip(kScopeImageCount, size, [size](int index) { return ScopeImage(index, size); });
}

// A leaf in each button's own colour.
Picture ToolbarStrip() {
  return Strip(kToolbarImageCount, 16,
               [](int index) { return Leaf(16, kPalette[static_cast<std::size_t>(index) % kPalette.size()]); });
}

// A terminal: a screen in its case on a stand.
Picture Terminal() {
  Picture picture = Blank(32);
  Box(picture, 3, 3, 29, 22, kCase, kOutline);
  Box(picture, 6, 6, 26, 19, kScreen, kScreen);
  Box(picture, 13, 22, 19, 26, kCase, kOutline);
  Box(picture, 8, 26, 24, 29, kCase, kOutline);
  return picture;
}

}  // namespace

HBITMAP LoadSnapinBitmap(int id) {
  switch (id) {
    case IDB_SMALL_FOLDER: return CreateBitmapFromPicture(Folder(16));
    case IDB_LARGE_FOLDER: return CreateBitmapFromPicture(Folder(32));
    case IDB_SCOPE_SMALL: return CreateBitmapFromPicture(ScopeStrip(16));
    case IDB_SCOPE_LARGE: return CreateBitmapFromPicture(ScopeStrip(32));
    case IDB_TOOLBAR: return CreateBitmapFromPicture(ToolbarStrip());
    default: return nullptr;
  }
}

HICON LoadSnapinIcon(int id) { return id == IDI_SNAPIN ? CreateIconFromPicture(Terminal()) : nullptr; }
