/*
 * Tests `CFolderDialog`'s status text, its flags, and a modal browse. The browse tests act on the
 * real `QFileDialog` from a zero-delay timer, which fires only once `DoModal` has entered its
 * modal event loop.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include "console/controls/FolderDialog.h"
#include "platform/ui/message_box.h"

namespace quillane {
namespace {

// 35 characters pass through unchanged. A 36th character cuts the text to its first 35 characters
// and adds "...", giving 38 characters in all.
TEST(FolderDialogStatus, LongPathsAreCutTo35CharactersAndDots) {
  const QString exact(35, 'x');
  EXPECT_EQ(CFolderDialog::StatusText(exact), exact);
  EXPECT_EQ(CFolderDialog::StatusText(exact + "y"), exact + "...");
  EXPECT_EQ(CFolderDialog::StatusText(""), "");
}

TEST(FolderDialog, StatusFlagIsAlwaysSet) {
  // The status flag is ORed into whatever flags the caller gives.
  EXPECT_EQ(CFolderDialog(std::nullopt, BIF_RETURNONLYFSDIRS, nullptr).Flags(), BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT);
}

class BrowseFolders : public ::testing::Test {
 protected:
  // Runs `act` on the browser once it is shown.
  template <typename Act>
  static void WhenShown(Act act) {
    // At this point the browser is the active modal widget. A failed `ASSERT_NE` returns only from
    // this lambda.
    QTimer::singleShot(0, [act] {
      auto* browser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(browser, nullptr);
      act(*browser);
    });
  }
  QTemporaryDir temp_;
};

TEST_F(BrowseFolders, ShowsTheInitialFolderAndGivesTheChosenOne) {
  const QString initial = temp_.path() + "/a-folder-with-a-rather-long-name-for-the-status";
  const QString chosen = temp_.path() + "/chosen";
  ASSERT_TRUE(QDir().mkpath(initial));
  ASSERT_TRUE(QDir().mkpath(chosen));
  CFolderDialog dialog(initial, 0, nullptr);
  EXPECT_EQ(dialog.GetFolderPath(), initial);
  QString status;
  WhenShown([&](QFileDialog& browser) {
    // The label named "status" shows the initial folder, cut by `StatusText`.
    status = browser.findChild<QLabel*>("status")->text();
    browser.selectFile(chosen);
    static_cast<QDialog&>(browser).accept();
  });
  EXPECT_EQ(dialog.DoModal(), tolmira::ui::IDOK);
  EXPECT_EQ(status, CFolderDialog::StatusText(initial));
  // The temporary path plus the long folder name is longer than 35 characters, so the label holds
  // 35 characters plus three dots.
  EXPECT_EQ(status.size(), 38);
  // Comparing as `QDir` ignores differences in how the two paths are spelled.
  EXPECT_EQ(QDir(dialog.GetFolderPath()), QDir(chosen));
}

TEST_F(BrowseFolders, CancelKeepsTheInitialFolder) {
  CFolderDialog dialog(temp_.path(), 0, nullptr);
  WhenShown([](QFileDialog& browser) { browser.reject(); });
  EXPECT_EQ(dialog.DoModal(), tolmira::ui::IDCANCEL);
  // A rejected browser leaves the folder given to the constructor.
  EXPECT_EQ(dialog.GetFolderPath(), temp_.path());
}

}  // namespace
}  // namespace quillane
