/*
 * Draws pictures that have no resource file; the padlock of IDB_NO_PERMISSIONS is the only one. It
 * is painted with antialiasing on a transparent 32 x 32 image, which is then turned into a pixmap.
 */
#include "console/controls/ConsolePictures.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPen>

namespace quillane {

namespace {

constexpr int kSize = 32;

// A padlock: a grey shackle over a golden body with a dark keyhole.
QPixmap Padlock() {
  QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(96, 96, 104), 4));
  painter.setBrush(Qt::NoBrush);
  // Qt measures angles in sixteenths of a degree, so 180 * 16 is the upper half of the ellipse:
  // the shackle's bow from x 9 to x 23.
  painter.drawArc(QRectF(9, 3, 14, 16), 0, 180 * 16);
  // The two legs carry on from the arc's ends at x 9 and x 23 down to the body's top near y 15.
  painter.drawLine(QPointF(9, 11), QPointF(9, 15));
  painter.drawLine(QPointF(23, 11), QPointF(23, 15));
  painter.setPen(QPen(QColor(128, 88, 0), 1.5));
  painter.setBrush(QColor(240, 184, 48));
  painter.drawRoundedRect(QRectF(4.5, 14.5, 23, 16), 3, 3);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(48, 32, 0));
  // A round hole with a slot below it forms the keyhole, filled only because the pen is off.
  painter.drawEllipse(QRectF(13.5, 18.5, 5, 5));
  painter.drawRect(QRectF(15, 22, 2, 5));
  painter.end();
  return QPixmap::fromImage(image);
}

}  // namespace

QPixmap DrawnConsolePicture(UINT id) { return id == IDB_NO_PERMISSIONS ? Padlock() : QPixmap(); }

}  // namespace quillane
