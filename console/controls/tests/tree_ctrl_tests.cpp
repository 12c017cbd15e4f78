/*
 * Tests `CTreeCtrlX`'s check rules on a small fixture tree in which every item starts unchecked.
 * The tests cover the action table, how a change spreads to direct children and up to the root,
 * the checked-text lists, and the space key and mouse clicks on the state icon. The last test also
 * checks that Qt's displayed check state matches the state image after each sequence of user
 * events.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <vector>

#include "console/controls/TreeCtrlX.h"

namespace quillane {
namespace {

// Short names that keep the case tables narrow.
constexpr int U = CTreeCtrlX::kUnchecked;
constexpr int C = CTreeCtrlX::kChecked;
constexpr int P = CTreeCtrlX::kPartlyChecked;

// root
//   group (children a, b; a has the grandchild a1)
//   other (child c)
class CheckTree : public ::testing::Test {
 protected:
  QTreeWidgetItem* Add(QTreeWidgetItem* parent, const char* text, int state) {
    // A null parent makes a top-level item.
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&tree_);
    item->setText(0, text);
    // `SetState` changes only this item, so building the tree recomputes no parent.
    CTreeCtrlX::SetState(item, state);
    return item;
  }
  void SetUp() override {
    group_ = Add(nullptr, "group", U);
    a_ = Add(group_, "a", U);
    a1_ = Add(a_, "a1", U);
    b_ = Add(group_, "b", U);
    other_ = Add(nullptr, "other", U);
    c_ = Add(other_, "c", U);
  }
  static int S(QTreeWidgetItem* item) { return CTreeCtrlX::GetState(item); }

  CTreeCtrlX tree_;
  QTreeWidgetItem *group_, *a_, *a1_, *b_, *other_, *c_;
};

// Check always ends in checked, and Toggle sends partly checked to checked. Uncheck leaves a
// partly checked item partly checked, and an item without a box keeps state 0. `SetCheckState`
// returns TRUE in every case.
TEST_F(CheckTree, ActionsFollowTheStateRules) {
  const struct {
    int before, action, after;
  } cases[] = {
      {U, CTreeCtrlX::kCheck, C},   {P, CTreeCtrlX::kCheck, C},    {C, CTreeCtrlX::kCheck, C},
      {C, CTreeCtrlX::kUncheck, U}, {P, CTreeCtrlX::kUncheck, P},  {U, CTreeCtrlX::kUncheck, U},
      {U, CTreeCtrlX::kToggle, C},  {P, CTreeCtrlX::kToggle, C},   {C, CTreeCtrlX::kToggle, U},
      {CTreeCtrlX::kNoCheckBox, CTreeCtrlX::kToggle, CTreeCtrlX::kNoCheckBox},
  };
  for (const auto& c : cases) {
    // The action also reaches `other_`'s child c, but only `other_` is asserted.
    CTreeCtrlX::SetState(other_, c.before);
    EXPECT_TRUE(tree_.SetCheckState(other_, c.action));
    EXPECT_EQ(S(other_), c.after) << c.before << " " << c.action;
  }
}

TEST_F(CheckTree, TogglingAPartlyCheckedItemChecksItAndItsDirectChildrenOnly) {
  CTreeCtrlX::SetState(group_, P);
  CTreeCtrlX::SetState(b_, C);
  // The toggle reaches a and b but not the grandchild a1, and b's earlier checked state is simply
  // kept.
  tree_.SetCheckState(group_, CTreeCtrlX::kToggle);
  EXPECT_EQ(S(group_), C);
  EXPECT_EQ(S(a_), C);
  EXPECT_EQ(S(b_), C);
  EXPECT_EQ(S(a1_), U);
}

TEST_F(CheckTree, CheckingWalksUpToTheRoot) {
  // a1 is a's only child, so checking it checks a. group has an unchecked child b, so it becomes
  // partly checked.
  tree_.SetCheckState(a1_, CTreeCtrlX::kCheck);
  EXPECT_EQ(S(a_), C);      // its only child is checked
  EXPECT_EQ(S(group_), P);  // b is still unchecked
  tree_.SetCheckState(b_, CTreeCtrlX::kCheck);
  EXPECT_EQ(S(group_), C);
}

TEST_F(CheckTree, UncheckingAChildMakesTheParentPartlyCheckedOrUnchecked) {
  tree_.SetCheckState(group_, CTreeCtrlX::kCheck);  // a and b checked
  // Checking group checked a and b. Unchecking a now leaves group partly checked because b is
  // still checked.
  tree_.SetCheckState(a_, CTreeCtrlX::kUncheck);
  EXPECT_EQ(S(group_), P);
  tree_.SetCheckState(other_, CTreeCtrlX::kCheck);
  // c is other's only child, so unchecking it leaves `other_` with no checked child and hence
  // unchecked.
  tree_.SetCheckState(c_, CTreeCtrlX::kUncheck);  // the last checked child
  EXPECT_EQ(S(other_), U);
}

TEST_F(CheckTree, CheckedTextsAndCheckingEverything) {
  // Checking b makes group partly checked. group is therefore absent from the top-level list, but
  // its checked child b is listed, in tree order before c.
  tree_.SetCheckState(b_, CTreeCtrlX::kCheck);
  tree_.SetCheckState(other_, CTreeCtrlX::kCheck);
  QStringList top, children;
  tree_.GetCheckedItems(top);
  tree_.GetCheckedChildItems(children);
  EXPECT_EQ(top, QStringList{"other"});
  EXPECT_EQ(children, (QStringList{"b", "c"}));

  tree_.CheckAll();
  for (auto* item : {group_, a_, b_, other_, c_}) EXPECT_EQ(S(item), C);
  tree_.UncheckAll();
  for (auto* item : {group_, a_, b_, other_, c_}) EXPECT_EQ(S(item), U);
}

TEST_F(CheckTree, SpaceTogglesTheSelectedItem) {
  tree_.setCurrentItem(other_);
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
  // Space toggles the current item, and the change passes on to its child c.
  QApplication::sendEvent(&tree_, &space);
  EXPECT_EQ(S(other_), C);
  EXPECT_EQ(S(c_), C);
}

TEST_F(CheckTree, LeftClickOnTheStateIconTogglesAndElsewhereDoesNot) {
  tree_.resize(300, 200);
  // The tree has to be shown for `visualItemRect` and the style to give real geometry.
  tree_.show();
  QStyleOptionViewItem option;
  option.initFrom(&tree_);
  option.rect = tree_.visualItemRect(other_);
  option.features |= QStyleOptionViewItem::HasCheckIndicator;
  // The indicator's position is asked from the style, using the same option fields a check-box
  // item is drawn with.
  const QPoint icon =
      tree_.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &tree_).center();
  // Two pixels inside the item's right edge: on the item, but away from its icon.
  const QPoint text(option.rect.right() - 2, option.rect.center().y());
  auto click = [this](QEvent::Type type, QPoint at) {
    // Mouse input goes to the viewport, which is where the item view receives it.
    QMouseEvent event(type, at, tree_.viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree_.viewport(), &event);
  };
  // A press on the text leaves the state alone. A press on the icon toggles it, and a double-click
  // on the icon toggles it back.
  click(QEvent::MouseButtonPress, text);
  EXPECT_EQ(S(other_), U);
  click(QEvent::MouseButtonPress, icon);
  EXPECT_EQ(S(other_), C);
  click(QEvent::MouseButtonDblClick, icon);
  EXPECT_EQ(S(other_), U);
}

// What a person does to the tree, each as the whole sequence of events.
enum class Step { kClickText, kClickBox, kDoubleClickBox, kSpace };

// Runs each case's steps as complete event sequences, and after every step compares `other_`'s and
// c's Qt check state with their state images.
TEST_F(CheckTree, TheBoxShownIsTheStateUsedAfterEverySequence) {
  tree_.resize(300, 200);
  tree_.show();
  const auto shownAsUsed = [](QTreeWidgetItem* item) {
    const int state = S(item);
    const Qt::CheckState shown = item->checkState(0);
    // Checked and partly checked map to Qt's matching states; every other state counts as
    // unchecked.
    return shown == (state == C ? Qt::Checked : state == P ? Qt::PartiallyChecked : Qt::Unchecked);
  };
  const auto send = [this](QEvent::Type type, QPoint at) {
    // A release carries no held buttons, since the left button is already up.
    QMouseEvent event(type, at, tree_.viewport()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree_.viewport(), &event);
  };
  const auto run = [&](Step step) {
    QStyleOptionViewItem option;
    option.initFrom(&tree_);
    // The box and text points are worked out afresh from the item's current rectangle on every
    // step.
    option.rect = tree_.visualItemRect(other_);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QPoint box = tree_.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &tree_).center();
    const QPoint text(option.rect.right() - 2, option.rect.center().y());
    switch (step) {
      case Step::kClickText:
        send(QEvent::MouseButtonPress, text);
        send(QEvent::MouseButtonRelease, text);
        break;
      case Step::kClickBox:
        send(QEvent::MouseButtonPress, box);
        send(QEvent::MouseButtonRelease, box);
        break;
      case Step::kDoubleClickBox:
        // A double-click arrives as press, release, double-click, release. The two toggles leave
        // the box unchecked, as the cases expect.
        send(QEvent::MouseButtonPress, box);
        send(QEvent::MouseButtonRelease, box);
        send(QEvent::MouseButtonDblClick, box);
        send(QEvent::MouseButtonRelease, box);
        break;
      case Step::kSpace: {
        tree_.setCurrentItem(other_);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
        // The key release follows the press, as a real key stroke would.
        QApplication::sendEvent(&tree_, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
        QApplication::sendEvent(&tree_, &release);
        break;
      }
    }
  };
  const struct Case {
    const char* name;
    std::vector<Step> steps;
    int after;
  } cases[] = {
      {"click the box", {Step::kClickBox}, C},
      {"click the item, then its box", {Step::kClickText, Step::kClickBox}, C},
      {"click the item, then its box twice", {Step::kClickText, Step::kClickBox, Step::kClickBox}, U},
      {"click the box, the item, the box", {Step::kClickBox, Step::kClickText, Step::kClickBox}, U},
      {"double-click the box", {Step::kDoubleClickBox}, U},
      {"click the item, double-click its box", {Step::kClickText, Step::kDoubleClickBox}, U},
      {"space", {Step::kSpace}, C},
      {"click the item, space", {Step::kClickText, Step::kSpace}, C},
      {"click the box, space", {Step::kClickBox, Step::kSpace}, U},
      {"space, click the box", {Step::kSpace, Step::kClickBox}, U},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // `SetState` resets every item without passing anything on. Clearing the selection and the
    // current item gives each case the same start.
    for (QTreeWidgetItem* item : {group_, a_, a1_, b_, other_, c_}) CTreeCtrlX::SetState(item, U);
    tree_.clearSelection();
    tree_.setCurrentItem(nullptr);
    for (const Step step : c.steps) {
      run(step);
      // The display must match after each step, not only at the end.
      for (QTreeWidgetItem* item : {other_, c_}) EXPECT_TRUE(shownAsUsed(item)) << item->text(0).toStdString();
    }
    EXPECT_EQ(S(other_), c.after);
    // c follows `other_` each time, since it is `other_`'s direct child.
    EXPECT_EQ(S(c_), c.after);
  }
}

}  // namespace
}  // namespace quillane
