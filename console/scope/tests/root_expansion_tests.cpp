// The root of a console without databases runs the database set-up wizard
// when it is expanded, once: an expansion the console delivers again while
// the wizard is up (as a window without a window manager does) starts no
// second wizard. Opened as the console's window first shows, the wizard
// takes the keyboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string_view>
#include <vector>

#include "console/scope/ComponentData.h"
#include "platform/mmc/host/console_window.h"
#include "testing/console/scope_test_support.h"

namespace {

class RootExpansionTest : public scope_testing::ScopePaneFixture {
 protected:
  // The snap-in of a console without databases, its root not yet expanded.
  void StartSnapin() {
    scope_ = new CComponentData();
    driver_ = std::make_unique<tolmira::mmc::testing::SnapinDriver>(scope_);
    scope_->Release();
    ASSERT_EQ(driver_->initialize(), S_OK);
  }
  // Calls `fn` with the next modal dialog once it is shown.
  static void OnNextModal(std::function<void(QDialog&)> fn) {
    QTimer::singleShot(0, [fn] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) return fn(*dialog);
      OnNextModal(fn);
    });
  }
};

TEST_P(RootExpansionTest, AnExpansionDuringTheWizardRunsNoSecondOne) {
  StartSnapin();

  // The object names of the modal dialogs shown.
  std::vector<QString> shown;
  OnNextModal([this, &shown](QDialog& first) {
    shown.push_back(first.objectName());
    // Whatever comes up during the second expansion is noted and closed;
    // the look ends with the first wizard.
    QTimer::singleShot(0, &first, [&shown, &first] {
      if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget()); other != nullptr && other != &first) {
        shown.push_back(other->objectName());
        other->reject();
      }
    });
    scope_->ExpandNode(&scope_->Root());
    first.reject();
  });
  EXPECT_EQ(driver_->expand(driver_->root()), S_OK);
  EXPECT_EQ(shown, std::vector<QString>{"CSheetDBWiz"});
  EXPECT_TRUE(scope_->Root().m_bExpanded);
}

// The window shown as tolmira-console shows it opens the wizard, whose
// "Name:" has the keyboard: keys, which the window system gives the window
// with the keyboard, are typed there, and Tab goes on to "Description:".
TEST_P(RootExpansionTest, TheWizardOpenedAsTheWindowFirstShowsTakesTheKeys) {
  StartSnapin();
  QString name;
  QString description;
  OnNextModal([&](QDialog& wizard) {
    auto* nameField = wizard.findChild<QLineEdit*>("name");
    EXPECT_TRUE(QTest::qWaitFor([nameField] { return nameField->hasFocus(); }));
    for (const char key : std::string_view("Lab\tx")) {
      if (QWindow* keyboard = QGuiApplication::focusWindow()) QTest::keyClick(keyboard, key);
    }
    name = nameField->text();
    description = wizard.findChild<QLineEdit*>("description")->text();
    wizard.reject();
  });
  tolmira::mmc::host::ConsoleWindow window(*driver_);
  window.show();
  EXPECT_TRUE(QTest::qWaitFor(
      [this] { return scope_->Root().m_bExpanded && QApplication::activeModalWidget() == nullptr; }));
  EXPECT_EQ(name, "Lab");
  EXPECT_EQ(description, "x");
}

TOLMIRA_DB_TEST_SUITE(RootExpansionTest);

}  // namespace
