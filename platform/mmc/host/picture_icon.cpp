/*
 * Builds a Qt icon from a snap-in picture by copying each pixel into an ARGB image; pixels equal
 * to the optional mask colour become fully transparent.
 */
#include "platform/mmc/host/picture_icon.h"

#include <QImage>
#include <QPixmap>

namespace tolmira::mmc::host {

QIcon icon_of(const Picture& picture, std::optional<COLORREF> mask) {
  QImage image(picture.width, picture.height, QImage::Format_ARGB32);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      // Pixels are read row by row, and the row offset is widened to std::size_t before
      // multiplying.
      const COLORREF colour = picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
      const int alpha = mask && colour == *mask ? 0 : 255;
      image.setPixel(x, y, qRgba(GetRValue(colour), GetGValue(colour), GetBValue(colour), alpha));
    }
  }
  return QIcon(QPixmap::fromImage(image));
}

}  // namespace tolmira::mmc::host
