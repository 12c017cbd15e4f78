#include "console/module/SnapInAbout.h"

#include <gtest/gtest.h>

#include "console/app/SnapinPictures.h"

namespace {

// The about object as this test program holds it: the program carries no
// version record, so the texts that come from one are refused. The texts of
// the snap-in library's own record are tested on the library.
class SnapInAboutTest : public ::testing::Test {
 protected:
  void TearDown() override { about_->Release(); }

  ISnapinAbout* about_ = new CSnapInAbout;
};

TEST_F(SnapInAboutTest, WithoutAVersionRecordTheTextsAreRefused) {
  for (auto get : {&ISnapinAbout::GetSnapinDescription, &ISnapinAbout::GetProvider, &ISnapinAbout::GetSnapinVersion}) {
    LPOLESTR text = nullptr;
    EXPECT_EQ((about_->*get)(&text), S_FALSE);
    EXPECT_EQ(text, nullptr);
  }
}

TEST_F(SnapInAboutTest, FolderImagesAreTheObjectsOwnAndTheIconIsNewOnEachCall) {
  HBITMAP small = nullptr;
  HBITMAP smallOpen = nullptr;
  HBITMAP large = nullptr;
  COLORREF mask = 0;
  ASSERT_EQ(about_->GetStaticFolderImage(&small, &smallOpen, &large, &mask), S_OK);
  EXPECT_EQ(mask, RGB(0, 255, 0));
  ASSERT_NE(small, nullptr);
  ASSERT_NE(smallOpen, nullptr);
  EXPECT_NE(small, smallOpen);
  EXPECT_EQ(GetBitmapPicture(small)->pixels, GetBitmapPicture(smallOpen)->pixels);
  EXPECT_EQ(GetBitmapPicture(small)->width, 16);
  EXPECT_EQ(GetBitmapPicture(large)->width, 32);

  HICON first = nullptr;
  HICON second = nullptr;
  ASSERT_EQ(about_->GetSnapinImage(&first), S_OK);
  ASSERT_EQ(about_->GetSnapinImage(&second), S_OK);
  EXPECT_NE(first, second);
  EXPECT_EQ(GetIconPicture(first)->width, 32);
  DestroyIcon(first);
  DestroyIcon(second);
  EXPECT_EQ(about_->GetSnapinImage(nullptr), E_POINTER);
}

}  // namespace
