/*
 * Picture handles are heap objects that each hold their own copy of a Picture, made only from
 * pictures that pass is_whole and freed by deleting the object through the matching free call; the
 * getters point into that object, so what they return lasts until it is freed.
 */
#include "platform/mmc/pictures.h"

#include <cstddef>

namespace tolmira::mmc {

struct BitmapObject {
  Picture picture;
};
struct IconObject {
  Picture picture;
};

namespace {

bool is_whole(const Picture& picture) {
  // For example, 2 x 3 needs exactly 6 pixels; widening to size_t before multiplying keeps the
  // product from overflowing int.
  return picture.width > 0 && picture.height > 0 &&
         picture.pixels.size() == static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
}

}  // namespace
}  // namespace tolmira::mmc

HBITMAP CreateBitmapFromPicture(const tolmira::mmc::Picture& picture) {
  if (!tolmira::mmc::is_whole(picture)) return nullptr;
  return new tolmira::mmc::BitmapObject{picture};
}

HICON CreateIconFromPicture(const tolmira::mmc::Picture& picture) {
  if (!tolmira::mmc::is_whole(picture)) return nullptr;
  return new tolmira::mmc::IconObject{picture};
}

const tolmira::mmc::Picture* GetBitmapPicture(HBITMAP bitmap) { return bitmap ? &bitmap->picture : nullptr; }

const tolmira::mmc::Picture* GetIconPicture(HICON icon) { return icon ? &icon->picture : nullptr; }

BOOL DeleteObject(HBITMAP bitmap) {
  if (bitmap == nullptr) return 0;
  delete bitmap;
  return 1;
}

BOOL DestroyIcon(HICON icon) {
  if (icon == nullptr) return 0;
  delete icon;
  return 1;
}
