/*
 * Checks that `CStaticTransparent` paints nothing until it holds a bitmap. Once it does, only the
 * bitmap's non-magenta pixels cover the parent's green background.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include "console/controls/StaticTransparent.h"

namespace quillane {
namespace {

TEST(StaticTransparent, PaintsNothingWithoutABitmapAndSkipsMagentaPixels) {
  QWidget parent;
  parent.resize(200, 200);
  parent.setAutoFillBackground(true);
  QPalette palette = parent.palette();
  palette.setColor(QPalette::Window, Qt::green);
  parent.setPalette(palette);
  CStaticTransparent picture(&parent);
  picture.resize(CStaticTransparent::kImageSize);
  // Id 9999 loads no bitmap, so the control stays empty.
  EXPECT_FALSE(picture.SetBitmap(9999));
  EXPECT_FALSE(picture.HasBitmap());
  EXPECT_EQ(parent.grab().toImage().pixelColor(10, 10), QColor(Qt::green));

  QImage bitmap(CStaticTransparent::kImageSize, QImage::Format_RGB32);
  // Every pixel is magenta except the blue top-left one, which is the only pixel expected to cover
  // the parent.
  bitmap.fill(QColor(255, 0, 255));
  bitmap.setPixelColor(0, 0, Qt::blue);
  picture.SetPixmap(QPixmap::fromImage(bitmap));
  EXPECT_TRUE(picture.HasBitmap());
  const QImage shown = parent.grab().toImage();
  EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::blue));
  EXPECT_EQ(shown.pixelColor(10, 10), QColor(Qt::green));
}

}  // namespace
}  // namespace quillane
