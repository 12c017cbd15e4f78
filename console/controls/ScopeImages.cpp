/*
 * Loads the scope strip bitmap once in the constructor and turns its pixels into a pixmap whose
 * mask colour is transparent. It then cuts 16-pixel squares from that pixmap by index to make
 * plain or selected-state icons.
 */
#include "console/controls/ScopeImages.h"

#include <QBitmap>
#include <QColor>
#include <QImage>

#include "console/app/SnapinPictures.h"

namespace quillane {
namespace {

constexpr int kImageSize = 16;

}  // namespace

ScopeImages::ScopeImages() {
  HBITMAP bitmap = LoadSnapinBitmap(IDB_SCOPE_SMALL);
  // Without a picture, strip_ stays null and every index falls outside it, so each Icon is null.
  // The bitmap handle is deleted in both cases.
  if (const tolmira::mmc::Picture* picture = GetBitmapPicture(bitmap)) {
    // A COLORREF is the bytes red, green, blue and one unused, in that order.
    const QImage image(reinterpret_cast<const uchar*>(picture->pixels.data()), picture->width, picture->height,
                       QImage::Format_RGBX8888);
    strip_ = QPixmap::fromImage(image);
    const QColor mask(GetRValue(kSnapinMaskColour), GetGValue(kSnapinMaskColour), GetBValue(kSnapinMaskColour));
    strip_.setMask(strip_.createMaskFromColor(mask));
  }
  DeleteObject(bitmap);
}

QPixmap ScopeImages::Image(int index) const {
  // Example: a 48-pixel strip holds indexes 0 to 2. Index 3 would need 64 pixels, so it gives a
  // null pixmap.
  if (index < 0 || (index + 1) * kImageSize > strip_.width()) return {};
  return strip_.copy(index * kImageSize, 0, kImageSize, kImageSize);
}

QIcon ScopeImages::Icon(int index) const {
  const QPixmap image = Image(index);
  return image.isNull() ? QIcon() : QIcon(image);
}

QIcon ScopeImages::Icon(int index, int selectedIndex) const {
  QIcon icon = Icon(index);
  const QPixmap selected = Image(selectedIndex);
  // The selected image is added only when both images exist; otherwise the plain icon, or a null
  // icon, is returned.
  if (!icon.isNull() && !selected.isNull()) icon.addPixmap(selected, QIcon::Selected);
  return icon;
}

}  // namespace quillane
