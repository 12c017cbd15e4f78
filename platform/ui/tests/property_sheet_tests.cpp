// Property sheets: pages on the tab control, the standard controls by id,
// the one-time initialisation, page activation and the modal run.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "platform/ui/control_id.h"
#include "platform/ui/property_sheet.h"

using namespace tolmira::ui;

namespace {

// Counts OnSetActive calls, to show when activation fires.
class CountingPage : public PropertyPage {
 public:
  using PropertyPage::PropertyPage;
  void OnSetActive() override { ++activations; }
  int activations = 0;
};

// OnInitDialog returns false so Create's result can be told from the default true, and counts how
// often it runs.
class CountingSheet : public PropertySheet {
 public:
  using PropertySheet::PropertySheet;
  int inits = 0;

 protected:
  bool OnInitDialog() override {
    ++inits;
    return false;
  }
};

}  // namespace

TEST(PropertySheetTest, PagesAndStandardControls) {
  CountingSheet sheet(L"Settings");
  auto* first = new CountingPage(L"&First");
  auto* second = new CountingPage(L"&Second");
  sheet.AddPage(first);
  sheet.AddPage(second);

  EXPECT_EQ(sheet.windowTitle(), QString("Settings"));
  EXPECT_EQ(sheet.PageCount(), 2);
  EXPECT_EQ(sheet.ActivePage(), first);
  EXPECT_EQ(sheet.TabControl()->tabText(1), QString("&Second"));
  EXPECT_EQ(FindControl(&sheet, ID_TAB_CONTROL), sheet.TabControl());
  for (const int id : {IDOK_BUTTON, IDCANCEL_BUTTON, IDHELP_BUTTON, ID_APPLY_NOW}) {
    EXPECT_NE(qobject_cast<QPushButton*>(FindControl(&sheet, id)), nullptr) << id;
  }
  EXPECT_EQ(FindControl(&sheet, 4711), nullptr);

  sheet.SetActivePage(1);
  EXPECT_EQ(sheet.ActivePage(), second);
  // One activation, from the tab change alone; AddPage blocks the tab signals, so adding the pages
  // counted none.
  EXPECT_EQ(second->activations, 1);
}

TEST(PropertySheetTest, InitialisesOnceAndRunsModallyUntilEndedNotHidden) {
  CountingSheet sheet(L"Sheet");
  sheet.AddPage(new CountingPage(L"Page"));
  EXPECT_FALSE(sheet.Create());
  // The second Create returns the stored false without running OnInitDialog again.
  EXPECT_FALSE(sheet.Create());
  // The nested zero-delay timers let the loop start, hide the sheet, then end it on a later turn,
  // so the run has to outlive the hide.
  QTimer::singleShot(0, &sheet, [&sheet] {
    sheet.hide();
    QTimer::singleShot(0, &sheet, [&sheet] { sheet.EndDialog(7); });
  });
  EXPECT_EQ(sheet.DoModal(), 7) << "hiding did not end the run";
  EXPECT_EQ(sheet.inits, 1);
}

TEST(PropertySheetTest, EnterInAFieldPressesOk) {
  PropertySheet sheet(L"Sheet");
  auto* page = new CountingPage(L"Page");
  auto* field = new QLineEdit(page);
  sheet.AddPage(page);
  QTimer::singleShot(0, &sheet, [&sheet, field] {
    // Return in the field presses OK as the default button, which accepts the sheet; EndDialog
    // runs only if that did not happen, and the result would then be 0 rather than Accepted.
    QTest::keyClick(field, Qt::Key_Return);
    if (sheet.isVisible()) sheet.EndDialog(0);
  });
  EXPECT_EQ(sheet.DoModal(), QDialog::Accepted);
}
