// The root of a console without databases runs the database set-up wizard
// when it is expanded, once: an expansion the console delivers again while
// the wizard is up (as a window without a window manager does) starts no
// second wizard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>
#include <vector>

#include "console/scope/ComponentData.h"
#include "testing/console/scope_test_support.h"

namespace {

class RootExpansionTest : public scope_testing::ScopePaneFixture {
 protected:
  // Calls `fn` with the next modal dialog once it is shown.
  static void OnNextModal(std::function<void(QDialog&)> fn) {
    QTimer::singleShot(0, [fn] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) return fn(*dialog);
      OnNextModal(fn);
    });
  }
};

TEST_P(RootExpansionTest, AnExpansionDuringTheWizardRunsNoSecondOne) {
  scope_ = new CComponentData();
  driver_ = std::make_unique<tolmira::mmc::testing::SnapinDriver>(scope_);
  scope_->Release();
  ASSERT_EQ(driver_->initialize(), S_OK);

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

TOLMIRA_DB_TEST_SUITE(RootExpansionTest);

}  // namespace
