// The up-down control beside a digits field and the file dialogs' filters.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QToolButton>

#include "console/controls/FileDialog.h"
#include "console/controls/SpinButtonCtrl.h"

namespace quillane {
namespace {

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
    spin.findChild<QToolButton*>(c.arrow)->click();
    EXPECT_EQ(buddy.text().toStdString(), c.shown) << c.typed << " " << c.arrow;
  }
}

TEST(FileDialogFilter, PairsOfTextAndPatternsBecomeNameFilters) {
  EXPECT_EQ(CFileDialog::NameFilters(L"Log Archive (*.txt)|*.txt|All Files (*.*)|*.*||"),
            (QStringList{"Log Archive (*.txt)", "All Files (*.*)"}));
  EXPECT_EQ(CFileDialog::NameFilters(L"VNC Viewer (vncviewer.exe)|vncviewer.exe|All Files (*.*)|*.*||"),
            (QStringList{"VNC Viewer (vncviewer.exe)", "All Files (*.*)"}));
  EXPECT_EQ(CFileDialog::NameFilters(L"Pictures|*.png;*.bmp||"), (QStringList{"Pictures (*.png *.bmp)"}));
  EXPECT_TRUE(CFileDialog::NameFilters(L"").isEmpty());
}

}  // namespace
}  // namespace quillane
