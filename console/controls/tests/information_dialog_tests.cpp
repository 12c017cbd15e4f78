/*
 * Tests `CDlgInformation`'s text, caption and "show again" box. The text comes from a string id,
 * optionally formatted with one or two `%s` arguments; the caption comes from a caption id. A
 * warning value name makes the box visible. The box's final state is stored as a DWORD under
 * `kWarningsKey` in `HKEY_LOCAL_MACHINE`, and a stored 0 stops the dialog from showing again.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "console/controls/ConsoleStrings.h"
#include "console/controls/DlgInformation.h"
#include "console/util/system/RegistrySettings.h"
#include "testing/temp_root.h"

namespace quillane {
namespace {

using tolmira::registry::HKEY_LOCAL_MACHINE;

// Only used as keys for the strings added in `SetUp`; the values just have to be distinct.
constexpr UINT kText = 41001, kFormat1 = 41002, kFormat2 = 41003, kArg1 = 41004, kArg2 = 41005;

class InformationDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // Added before each test, so every dialog can load its text and arguments by id.
    AddConsoleStrings({{kText, L"Wake-up takes two minutes."},
                       {kFormat1, L"Client %s was updated."},
                       {kFormat2, L"Client %s joined %s."},
                       {kArg1, L"alpha"},
                       {kArg2, L"Lab"}});
  }

  // Runs `act` on the dialog once it is shown, then presses OK.
  static void WhenShown(CDlgInformation& dialog, std::function<void(CDlgInformation&)> act) {
    // With the dialog as context, the timer's functor is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, &dialog, [&dialog, act] {
      act(dialog);
      // Clicking the button named "ok" ends `DoModal` with `QDialog::Accepted`.
      dialog.findChild<QPushButton*>("ok")->click();
    });
  }

  tolmira::testing::TempRoot root_;
};

TEST_F(InformationDialog, ShowsTheTextFormsAndCaption) {
  const struct {
    std::function<CDlgInformation*()> make;
    const wchar_t* text;
    const char* caption;
  } cases[] = {
      {[] { return new CDlgInformation(kText, std::nullopt, 0, 0); }, L"Wake-up takes two minutes.", "Information"},
      {[] { return new CDlgInformation(kFormat1, kArg1, std::nullopt, IDS_CAPTION_WARNING, 0); },
       L"Client alpha was updated.", "Tolmira Warning"},
      {[] {
         auto* d = new CDlgInformation(kFormat2, kArg1, std::nullopt, 0, 0);
         // The second `%s` argument is set after construction, which is still before `DoModal`
         // formats the text.
         d->SetSecondArgumentId(kArg2);
         return d;
       },
       L"Client alpha joined Lab.", "Information"},
      {[] { return new CDlgInformation(std::wstring(L"Given text"), std::nullopt, 0, 0); }, L"Given text",
       "Information"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<CDlgInformation> dialog(c.make());
    bool boxVisible = true;
    // None of these cases passes a warning name, so the box must stay hidden.
    WhenShown(*dialog, [&](CDlgInformation& d) { boxVisible = d.findChild<QCheckBox*>("showAgain")->isVisible(); });
    EXPECT_EQ(dialog->DoModal(), QDialog::Accepted);
    EXPECT_EQ(dialog->MessageText(), c.text);
    EXPECT_EQ(dialog->windowTitle().toStdString(), c.caption);
    EXPECT_FALSE(boxVisible);
  }
}

TEST_F(InformationDialog, UntickingTheBoxStopsTheWarning) {
  // This dialog has a warning name, so its box shows and starts ticked.
  CDlgInformation first(kText, std::wstring(kWarnWOLDelay), IDS_CAPTION_INFORMATION, 0);
  bool ticked = false;
  WhenShown(first, [&](CDlgInformation& d) {
    auto* box = d.findChild<QCheckBox*>("showAgain");
    ticked = box->isVisible() && box->isChecked();
    box->setChecked(false);
  });
  EXPECT_EQ(first.DoModal(), QDialog::Accepted);
  EXPECT_TRUE(ticked);
  // Preset to 7, so a read that leaves the variable untouched cannot pass as 0.
  DWORD stored = 7;
  ASSERT_TRUE(RegQueryDword(HKEY_LOCAL_MACHINE, kWarningsKey, kWarnWOLDelay, stored));
  EXPECT_EQ(stored, 0u);

  CDlgInformation second(kText, std::wstring(kWarnWOLDelay), 0, 0);
  // With 0 stored for this warning, `DoModal` returns -1 at once and never shows the dialog.
  EXPECT_EQ(second.DoModal(), -1);
  EXPECT_FALSE(second.isVisible());
}

TEST_F(InformationDialog, KeepingTheBoxTickedStoresOne) {
  CDlgInformation dialog(kText, std::wstring(kWarnSimultaneousUpdates), 0, 0);
  WhenShown(dialog, [](CDlgInformation&) {});
  EXPECT_EQ(dialog.DoModal(), QDialog::Accepted);
  DWORD stored = 7;
  ASSERT_TRUE(RegQueryDword(HKEY_LOCAL_MACHINE, kWarningsKey, kWarnSimultaneousUpdates, stored));
  // Leaving the box ticked stores 1.
  EXPECT_EQ(stored, 1u);
}

}  // namespace
}  // namespace quillane
