/*
 * Keeps one masked pixmap cut from the top-left 151 x 194 of a given bitmap and paints it at the
 * widget's origin. Until a bitmap is set, nothing is painted.
 */
#include "console/controls/StaticTransparent.h"

#include <QBitmap>
#include <QPainter>

#include "console/controls/ConsoleIcons.h"

namespace quillane {

namespace {

constexpr QRgb kTransparentColour = qRgb(255, 0, 255);

}  // namespace

CStaticTransparent::CStaticTransparent(QWidget* parent) : QWidget(parent) {}

bool CStaticTransparent::SetBitmap(UINT bitmapId) {
  const QPixmap bitmap = LoadConsoleBitmap(bitmapId);
  if (bitmap.isNull()) return false;
  SetPixmap(bitmap);
  return true;
}

void CStaticTransparent::SetPixmap(const QPixmap& bitmap) {
  QPixmap image = bitmap.copy(QRect(QPoint(0, 0), kImageSize));
  // MaskInColor makes exactly the magenta pixels transparent. Every other colour stays opaque.
  image.setMask(image.createMaskFromColor(QColor(kTransparentColour), Qt::MaskInColor));
  image_ = image;
  hasBitmap_ = true;
  // update() repaints with the new image; hasBitmap_ stays true from then on.
  update();
}

void CStaticTransparent::paintEvent(QPaintEvent*) {
  if (!hasBitmap_) return;
  QPainter(this).drawPixmap(0, 0, image_);
}

}  // namespace quillane
