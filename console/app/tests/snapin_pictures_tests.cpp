/*
 * Checks the pictures through the bitmaps that LoadSnapinBitmap returns. It covers each bitmap's
 * size and its masked top-left pixel, shows that an id of the other kind gives null, and shows
 * that each scope image differs from the one before it.
 */
#include "console/app/SnapinPictures.h"

#include <gtest/gtest.h>

namespace {

TEST(SnapinPictures, BitmapsHaveTheirSizesAndShowTheMaskAtTheCorner) {
  struct Case {
    int id;
    int width;
    int height;
  };
  // A strip is one image wide per scope image: at the small size it is 16 x 52 = 832 pixels wide.
  for (const Case& c : {Case{IDB_SMALL_FOLDER, 16, 16}, Case{IDB_LARGE_FOLDER, 32, 32},
                        Case{IDB_SCOPE_SMALL, 16 * kScopeImageCount, 16},
                        Case{IDB_SCOPE_LARGE, 32 * kScopeImageCount, 32}}) {
    const HBITMAP bitmap = LoadSnapinBitmap(c.id);
    ASSERT_NE(bitmap, nullptr) << c.id;
    const tolmira::mmc::Picture* picture = GetBitmapPicture(bitmap);
    EXPECT_EQ(picture->width, c.width) << c.id;
    EXPECT_EQ(picture->height, c.height) << c.id;
    // The first pixel is the top-left one. It keeps the mask colour because the folder drawing
    // starts one unit in from both edges.
    EXPECT_EQ(picture->pixels.front(), kSnapinMaskColour) << c.id;
    DeleteObject(bitmap);
  }
  EXPECT_EQ(LoadSnapinBitmap(IDI_SNAPIN), nullptr);
  EXPECT_EQ(LoadSnapinIcon(IDB_SMALL_FOLDER), nullptr);
}

TEST(SnapinPictures, ScopeImagesDifferFromTheirNeighbours) {
  const HBITMAP strip = LoadSnapinBitmap(IDB_SCOPE_SMALL);
  const tolmira::mmc::Picture* picture = GetBitmapPicture(strip);
  auto image = [picture](int index) {
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 16; ++y) {
      // Image `index` starts index * 16 pixels into each row of the strip; image 1, for example,
      // takes pixels 16 to 31 of every row.
      const auto row = picture->pixels.begin() + y * picture->width + index * 16;
      pixels.insert(pixels.end(), row, row + 16);
    }
    return pixels;
  };
  // Images 0 and 1 are the closed and open forms of one folder colour. They differ only in the
  // fill of the body, colour against paper.
  for (int index = 1; index < kScopeImageCount; ++index) EXPECT_NE(image(index), image(index - 1)) << index;
  DeleteObject(strip);
}

}  // namespace
