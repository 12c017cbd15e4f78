/*
 * Tests folder tree operations on a DriveTest fixture whose relative files appear under C:\. Each
 * test starts from src/a.txt and src/sub/b.txt. It covers copying through CWinEx and its abort
 * flag, renaming and deleting folders, masking attributes down a tree, and pumping queued events.
 * boxes_ holds the message boxes shown, with their text and caption.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>

#include "console/util/files/FolderTree.h"
#include "console/util/system/WinEx.h"
#include "platform/fs/files/file_ops.h"
#include "util_test_support.h"

namespace quillane {
namespace {

class FolderTree : public testing_support::DriveTest {
 protected:
  FolderTree() {
    Write("src/a.txt", "a");
    Write("src/sub/b.txt", "b");
  }
  CWinEx win_{nullptr, L"Quillane"};
};

TEST_F(FolderTree, CopyRenameDelete) {
  EXPECT_TRUE(win_.CopyFolderTree(nullptr, L"C:\\src", L"C:\\dst"));
  EXPECT_FALSE(win_.TestAndClearAborted());
  // The copy puts the source folder itself inside the destination: C:\src becomes C:\dst\src.
  EXPECT_EQ(Read("dst/src/sub/b.txt"), "b");

  EXPECT_TRUE(RenameFolder(nullptr, L"C:\\dst\\src", L"C:\\dst\\renamed"));
  // Fails because C:\dst\renamed already exists from the rename before.
  EXPECT_FALSE(RenameFolder(nullptr, L"C:\\src", L"C:\\dst\\renamed"));
  EXPECT_TRUE(FileExists(L"C:\\dst\\renamed\\sub"));
  EXPECT_TRUE(DeleteFolderTree(L"C:\\dst"));
  EXPECT_FALSE(FileExists(L"C:\\dst"));
}

TEST_F(FolderTree, AbortedCopySetsTheFlagOnce) {
  // A progress callback that returns false cancels the copy at its first item, so the copy fails
  // and sets the flag.
  EXPECT_FALSE(win_.CopyFolderTree(nullptr, L"C:\\src", L"C:\\dst", [](const auto&) { return false; }));
  EXPECT_TRUE(win_.TestAndClearAborted());
  EXPECT_FALSE(win_.TestAndClearAborted());
}

TEST_F(FolderTree, MaskAttributesClearsReadOnlyMarksOfTheTree) {
  using tolmira::fs::attributes;
  for (const wchar_t* path : {L"C:\\src\\a.txt", L"C:\\src\\sub\\b.txt"}) {
    ASSERT_EQ(tolmira::fs::set_attributes(path, FILE_ATTRIBUTE_READONLY), ERROR_SUCCESS);
  }
  // The root is given with a trailing backslash; the mask clears only the read-only bit.
  EXPECT_TRUE(win_.MaskAttributesInTree(L"C:\\src\\", ~FILE_ATTRIBUTE_READONLY));
  for (const wchar_t* path : {L"C:\\src\\a.txt", L"C:\\src\\sub\\b.txt"}) {
    EXPECT_EQ(*attributes(path) & FILE_ATTRIBUTE_READONLY, 0u) << path;
  }
  EXPECT_TRUE(boxes_.empty());

  // A missing path fails when its attributes are read, giving exactly one error box captioned
  // "Quillane Error".
  EXPECT_FALSE(win_.MaskAttributesInTree(L"C:\\missing", ~FILE_ATTRIBUTE_READONLY));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, L"Fail to set attributes to file C:\\missing : The system cannot find the file specified.\r\n");
  EXPECT_EQ(boxes_[0].caption, L"Quillane Error");
}

TEST_F(FolderTree, PumpWaitingMessagesRunsQueuedEvents) {
  bool ran = false;
  // Queued, so the lambda runs only when pending events are processed.
  QMetaObject::invokeMethod(QCoreApplication::instance(), [&ran] { ran = true; }, Qt::QueuedConnection);
  PumpWaitingMessages();
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace quillane
