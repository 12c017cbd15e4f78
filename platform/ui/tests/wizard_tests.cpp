// Property sheets in wizard mode: pages moved by their Back and Next
// handlers, the buttons each page offers, Finish and a Cancel a page may
// refuse.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/control_id.h"
#include "platform/ui/property_sheet.h"

using namespace tolmira::ui;

namespace {

// A page whose handlers answer what the test sets and which records what
// the sheet asked of it.
class ScriptedPage : public PropertyPage {
 public:
  // All pages of one Wizard share the events vector and the caption Test Wizard.
  ScriptedPage(int id, std::vector<std::wstring>& events)
      : PropertyPage(L"Test Wizard", id), events_(events) {}

  // The buttons are set from the public field each time the page becomes active, so a test changes
  // them before the page is shown.
  void OnSetActive() override {
    Record(L"active");
    if (Sheet() != nullptr) Sheet()->SetWizardButtons(buttons);
  }
  // The handlers return the fields as they stand at the click, so a test may change next or back
  // between clicks.
  int OnWizardNext() override { return next; }
  int OnWizardBack() override { return back; }
  bool OnWizardFinish() override {
    Record(L"finish");
    return finishes;
  }
  bool OnQueryCancel() override { return cancels; }
  void OnCancel() override { Record(L"cancel"); }

  unsigned buttons = PSWIZB_BACK | PSWIZB_NEXT;
  int next = kWizardAdjacentPage;
  int back = kWizardAdjacentPage;
  bool finishes = true;
  bool cancels = true;

 private:
  // Entries read like "101 active": the page's dialog id, then the event.
  void Record(const wchar_t* what) { events_.push_back(std::to_wstring(DialogId()) + L" " + what); }
  std::vector<std::wstring>& events_;
};

QPushButton* Button(const QWidget& sheet, int id) { return static_cast<QPushButton*>(FindControl(&sheet, id)); }

// sheet is declared last, so it is built after the events vector that the pages write to and
// destroyed before it.
struct Wizard {
  Wizard() {
    for (const int id : {101, 102, 103}) {
      pages.push_back(new ScriptedPage(id, events));
      sheet.AddPage(pages.back());
    }
    sheet.SetWizardMode();
  }
  void Click(int id) { Button(sheet, id)->click(); }
  int CurrentId() const { return sheet.ActivePage()->DialogId(); }

  std::vector<std::wstring> events;
  std::vector<ScriptedPage*> pages;
  PropertySheet sheet{L"Wizard"};
};

// Runs the wizard modally while `steps` act on it.
int RunWith(Wizard& wizard, std::function<void()> steps) {
  // A zero timeout runs the steps from the event loop that DoModal starts, and DoModal returns the
  // result the steps end it with.
  QTimer::singleShot(0, &wizard.sheet, std::move(steps));
  return wizard.sheet.DoModal();
}

}  // namespace

TEST(WizardTest, BackAndNextMoveByTheHandlersAnswers) {
  Wizard wizard;
  // Page 101 offers only Next, so Back starts disabled. Next jumps to 103, whose Back returns to
  // 101 and whose Next stays.
  wizard.pages[0]->buttons = PSWIZB_NEXT;
  wizard.pages[0]->next = 103;
  wizard.pages[2]->back = 101;
  wizard.pages[2]->next = kWizardStay;
  wizard.sheet.Create();

  // Wizard mode hides the tab bar and the OK button.
  EXPECT_FALSE(wizard.sheet.TabControl()->tabBar()->isVisibleTo(&wizard.sheet));
  EXPECT_EQ(wizard.sheet.windowTitle(), QString("Test Wizard")) << "a page's caption names the wizard";
  EXPECT_FALSE(Button(wizard.sheet, ID_WIZBACK)->isEnabled());
  EXPECT_FALSE(Button(wizard.sheet, IDOK_BUTTON)->isVisibleTo(&wizard.sheet));

  wizard.Click(ID_WIZNEXT);
  EXPECT_EQ(wizard.CurrentId(), 103) << "Next went to the page the handler named";
  wizard.Click(ID_WIZNEXT);
  EXPECT_EQ(wizard.CurrentId(), 103) << "the page asked to stay";
  wizard.Click(ID_WIZBACK);
  EXPECT_EQ(wizard.CurrentId(), 101);
  wizard.pages[0]->next = kWizardAdjacentPage;
  wizard.Click(ID_WIZNEXT);
  EXPECT_EQ(wizard.CurrentId(), 102) << "0 is the page after";
  wizard.Click(ID_WIZBACK);
  EXPECT_EQ(wizard.CurrentId(), 101) << "0 is the page before";
  wizard.pages[0]->next = 999;
  wizard.Click(ID_WIZNEXT);
  EXPECT_EQ(wizard.CurrentId(), 101) << "an unknown page id moves nowhere";
  // Staying and the unknown id 999 activate no page, so they add no entry.
  EXPECT_EQ(wizard.events, (std::vector<std::wstring>{L"101 active", L"103 active", L"101 active", L"102 active",
                                                      L"101 active"}));
}

TEST(WizardTest, FinishTakesNextsPlaceAndEndsTheRunWhenThePageAgrees) {
  Wizard wizard;
  // A disabled Finish takes Next's place at the same geometry and stays disabled until
  // SetWizardButtons offers Finish.
  wizard.pages[0]->buttons = PSWIZB_BACK | PSWIZB_DISABLEDFINISH;
  wizard.sheet.Create();
  EXPECT_FALSE(Button(wizard.sheet, ID_WIZNEXT)->isVisibleTo(&wizard.sheet));
  EXPECT_TRUE(Button(wizard.sheet, ID_WIZFINISH)->isVisibleTo(&wizard.sheet));
  EXPECT_FALSE(Button(wizard.sheet, ID_WIZFINISH)->isEnabled());
  EXPECT_EQ(Button(wizard.sheet, ID_WIZFINISH)->geometry(), Button(wizard.sheet, ID_WIZNEXT)->geometry());

  wizard.sheet.SetWizardButtons(PSWIZB_FINISH);
  EXPECT_TRUE(Button(wizard.sheet, ID_WIZFINISH)->isEnabled());
  wizard.pages[0]->finishes = false;
  // The first click is refused and the run goes on; the second, once the page agrees, ends DoModal
  // with ID_WIZFINISH.
  const int result = RunWith(wizard, [&wizard] {
    wizard.Click(ID_WIZFINISH);
    EXPECT_TRUE(wizard.sheet.isVisible()) << "the page refused to finish";
    wizard.pages[0]->finishes = true;
    wizard.Click(ID_WIZFINISH);
  });
  EXPECT_EQ(result, ID_WIZFINISH);
}

TEST(WizardTest, CancelAsksTheActivePageThenCancelsEveryPageThatWasShown) {
  Wizard wizard;
  // Page 102 refuses, so Cancel leaves the wizard open while 102 is active. After Back, reject on
  // page 101 ends the run, and both pages that were shown get OnCancel.
  wizard.pages[1]->cancels = false;
  const int result = RunWith(wizard, [&wizard] {
    wizard.Click(ID_WIZNEXT);
    wizard.Click(IDCANCEL_BUTTON);
    EXPECT_TRUE(wizard.sheet.isVisible()) << "the active page kept the wizard open";
    wizard.Click(ID_WIZBACK);
    wizard.sheet.reject();  // Escape or the window's close button
  });
  EXPECT_EQ(result, IDCANCEL_BUTTON);
  EXPECT_EQ(wizard.events, (std::vector<std::wstring>{L"101 active", L"102 active", L"101 active", L"101 cancel",
                                                      L"102 cancel"}))
      << "page 103 was never shown and is not cancelled";
}

// Enter in a line edit on page 101 presses Next. Page 102 offers Finish instead of Next, so Enter
// on the sheet presses Finish. EndDialog(0) ends a run that Enter left open, so the test fails
// instead of waiting.
TEST(WizardTest, EnterInAFieldPressesNextOrFinishWhicheverIsOffered) {
  Wizard wizard;
  auto* field = new QLineEdit(wizard.pages[0]);
  wizard.pages[1]->buttons = PSWIZB_BACK | PSWIZB_FINISH;
  const int result = RunWith(wizard, [&wizard, field] {
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(wizard.CurrentId(), 102) << "Enter did not press Next";
    QTest::keyClick(&wizard.sheet, Qt::Key_Return);
    if (wizard.sheet.isVisible()) wizard.sheet.EndDialog(0);
  });
  EXPECT_EQ(result, ID_WIZFINISH) << "Enter did not press Finish";
}
