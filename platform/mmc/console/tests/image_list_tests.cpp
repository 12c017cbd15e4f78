// The console's image list: an index is cut from the strip that covers it.
#include <gtest/gtest.h>

#include "platform/mmc/com_ref.h"
#include "platform/mmc/console/console_controls.h"

namespace {

using tolmira::mmc::ComRef;
using tolmira::mmc::Picture;
using tolmira::mmc::console::ImageList;

TEST(ImageList, CutsTheImageOfAnIndexFromTheLastStripThatCoversIt) {
  ComRef<ImageList> images(new ImageList);
  // A strip 6 pixels wide and 2 high, filled row by row; each row reads 1 1 2 2 3 3, so the
  // columns pair up into three 2-pixel-wide images.
  Picture strip{6, 2, {}};
  for (int y = 0; y < 2; ++y) {
    for (COLORREF colour : {1u, 1u, 2u, 2u, 3u, 3u}) strip.pixels.push_back(colour);
  }
  HBITMAP bitmap = CreateBitmapFromPicture(strip);
  // The strip's images start at index 10, so they are 10, 11 and 12, with 3 as the mask colour.
  ASSERT_EQ(images->ImageListSetStrip(bitmap, bitmap, 10, 3u), S_OK);
  // The bitmap is deleted before any image is read, so the reads below must not need the handle.
  DeleteObject(bitmap);

  const auto second = images->image(11);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->picture.width, 2);
  // Index 11 is the strip's second image: columns 2 and 3 of both rows, four pixels of colour 2.
  EXPECT_EQ(second->picture.pixels, (std::vector<COLORREF>{2u, 2u, 2u, 2u}));
  EXPECT_EQ(second->mask, 3u);
  EXPECT_FALSE(images->image(9));
  EXPECT_FALSE(images->image(13));
  EXPECT_EQ(images->ImageListSetStrip(nullptr, nullptr, 0, 0), E_INVALIDARG);
}

}  // namespace
