// The up-down control beside a digits field and the file dialogs' filters.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <filesystem>

#include "console/controls/FileDialog.h"
#include "console/controls/SpinButtonCtrl.h"
#include "platform/ui/message_box.h"
#include "testing/temp_root.h"

namespace quillane {
namespace {

// The cases run in order on the same buddy. An arrow stops at the bounds 1 and 30. A typed value
// outside the range, or empty text, is brought into range by the first arrow press.
TEST(SpinButtonCtrl, TheArrowsStepTheBuddyWithinTheRange) {
  QLineEdit buddy;
  CSpinButtonCtrl spin(&buddy);
  spin.SetRange(1, 30);
  const struct {
    const char* typed;
    const char* arrow;
    const char* shown;
  } cases[] = {
      {"5", "up", "6"}, {"5", "down", "4"}, {"30", "up", "30"}, {"1", "down", "1"},
      // What was typed outside the range is brought into it by an arrow.
      {"31", "up", "30"}, {"0", "up", "1"}, {"", "down", "1"},
  };
  for (const auto& c : cases) {
    buddy.setText(c.typed);
    // The arrows are the tool buttons named "up" and "down".
    spin.findChild<QToolButton*>(c.arrow)->click();
    EXPECT_EQ(buddy.text().toStdString(), c.shown) << c.typed << " " << c.arrow;
  }
}

// The filter string holds text and pattern pairs separated by `|` and ends with `||`. Each pair
// becomes one name filter. A text without its own parenthesised part gets the patterns appended,
// with `;` turned into spaces.
TEST(FileDialogFilter, PairsOfTextAndPatternsBecomeNameFilters) {
  EXPECT_EQ(CFileDialog::NameFilters(L"Log Archive (*.txt)|*.txt|All Files (*.*)|*.*||"),
            (QStringList{"Log Archive (*.txt)", "All Files (*.*)"}));
  EXPECT_EQ(CFileDialog::NameFilters(L"VNC Viewer (vncviewer.exe)|vncviewer.exe|All Files (*.*)|*.*||"),
            (QStringList{"VNC Viewer (vncviewer.exe)", "All Files (*.*)"}));
  EXPECT_EQ(CFileDialog::NameFilters(L"Pictures|*.png;*.bmp||"), (QStringList{"Pictures (*.png *.bmp)"}));
  EXPECT_TRUE(CFileDialog::NameFilters(L"").isEmpty());
}

// A file dialog opens in the remembered folder while it exists, else in the
// platform root; never in the program's current folder.
TEST(FileDialogStart, TheRememberedFolderOrThePlatformRoot) {
  // The `TempRoot` path serves as the platform root that a dialog falls back to.
  tolmira::testing::TempRoot root;
  const std::filesystem::path remembered = root.path() / "archives";
  std::filesystem::create_directories(remembered);
  const QDir platformRoot(QString::fromStdString(root.path().string()));
  const struct {
    std::wstring remembered;
    QDir opens;
  } cases[] = {
      {remembered.wstring(), QDir(QString::fromStdString(remembered.string()))},
      {(root.path() / "gone").wstring(), platformRoot},
      {L"", platformRoot},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QDir(StartFolder(c.remembered)), c.opens);
    CFileDialog dialog(true, L"txt", L"Text Files (*.txt)|*.txt||", OFN_HIDEREADONLY);
    dialog.SetInitialFolder(c.remembered);
    QDir shown;
    // Records the folder the open dialog started in, then cancels so `DoModal` returns `IDCANCEL`.
    QTimer::singleShot(0, [&shown] {
      auto* browser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(browser, nullptr);
      shown = browser->directory();
      browser->reject();
    });
    EXPECT_EQ(dialog.DoModal(), tolmira::ui::IDCANCEL);
    EXPECT_EQ(shown, c.opens);
  }
}

}  // namespace
}  // namespace quillane
