// The scope strip's images as the console's own lists and trees show them:
// 16 x 16, the mask colour transparent, another image while selected.
#include <gtest/gtest.h>

#include <QImage>

#include "console/controls/ScopeImages.h"

namespace {

QImage Drawn(const QIcon& icon, QIcon::Mode mode = QIcon::Normal) {
  return icon.pixmap(QSize(16, 16), mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(ScopeImages, EachImageOfTheStripWithItsMaskTransparent) {
  const quillane::ScopeImages images;
  const QImage client = Drawn(images.Icon(18));
  ASSERT_EQ(client.size(), QSize(16, 16));
  EXPECT_EQ(client.pixelColor(0, 0).alpha(), 0) << "the mask colour shows through";
  EXPECT_EQ(client.pixelColor(8, 8).alpha(), 255);
  EXPECT_NE(Drawn(images.Icon(34)), Drawn(images.Icon(35)));
  EXPECT_TRUE(images.Icon(-1).isNull());
  EXPECT_TRUE(images.Icon(52).isNull()) << "the strip holds 52 images";
  EXPECT_FALSE(images.Icon(51).isNull());
}

TEST(ScopeImages, ATreeItemShowsItsSelectedImageWhileSelected) {
  const quillane::ScopeImages images;
  const QIcon folder = images.Icon(6, 7);
  EXPECT_EQ(Drawn(folder), Drawn(images.Icon(6)));
  EXPECT_EQ(Drawn(folder, QIcon::Selected), Drawn(images.Icon(7)));
  EXPECT_NE(Drawn(images.Icon(6)), Drawn(images.Icon(7)));
}

}  // namespace
