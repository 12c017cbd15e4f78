// Anchored controls following their parent's size, and the resizable sheet
// built on them.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTabWidget>
#include <QWidget>

#include "platform/ui/control_id.h"
#include "platform/ui/resizable_property_sheet.h"

namespace {

// One anchor case: the flags given to Add, the size the parent takes afterwards, and the geometry
// the control should end with.
struct AnchorCase {
  UINT flags;
  QSize parentSize;
  QRect expected;
};

// A control at 10,10 of 50 by 20 in a parent of 200 by 100.
class DlgItemResizerTest : public ::testing::TestWithParam<AnchorCase> {};

}  // namespace

// Add runs while the parent is still 200 by 100, so every expected rectangle is measured from that
// size; 260 by 130 is a growth of 60 and 30.
TEST_P(DlgItemResizerTest, MovesAndStretchesByAnchors) {
  QWidget parent;
  parent.resize(200, 100);
  auto* control = new QWidget(&parent);
  control->setGeometry(10, 10, 50, 20);
  CDlgItemResizer resizer;
  resizer.Add(control, GetParam().flags);
  parent.resize(GetParam().parentSize);
  resizer.Resize(&parent);
  EXPECT_EQ(control->geometry(), GetParam().expected);
}

// Growing by 60 and 30, a right anchor moves x from 10 to 70, left with right stretches the width
// to 110, and a bottom anchor moves y to 40. Flags 15 expect 110 by 50. Shrinking to 150 by 80
// takes a right and bottom anchored control to -40,-10, past the parent's edge, and flags 15 at
// 180 by 95 give 30 by 15.
INSTANTIATE_TEST_SUITE_P(
    Anchors, DlgItemResizerTest,
    ::testing::Values(AnchorCase{0, {260, 130}, {10, 10, 50, 20}},
                      AnchorCase{ANCHOR_LEFT | ANCHOR_TOP, {260, 130}, {10, 10, 50, 20}},
                      AnchorCase{ANCHOR_RIGHT, {260, 130}, {70, 10, 50, 20}},
                      AnchorCase{ANCHOR_LEFT | ANCHOR_RIGHT, {260, 130}, {10, 10, 110, 20}},
                      AnchorCase{ANCHOR_BOTTOM, {260, 130}, {10, 40, 50, 20}},
                      AnchorCase{ANCHOR_RIGHT | ANCHOR_BOTTOM, {260, 130}, {70, 40, 50, 20}},
                      AnchorCase{15, {260, 130}, {10, 10, 110, 50}},
                      AnchorCase{ANCHOR_LEFT | ANCHOR_RIGHT | ANCHOR_BOTTOM, {260, 130}, {10, 40, 110, 20}},
                      AnchorCase{ANCHOR_RIGHT | ANCHOR_BOTTOM, {150, 80}, {-40, -10, 50, 20}},
                      AnchorCase{15, {180, 95}, {10, 10, 30, 15}}));

TEST(DlgItemResizerTest, HideOutsideHidesAndShowsAgain) {
  QWidget parent;
  parent.resize(200, 100);
  auto* control = new QWidget(&parent);
  control->setGeometry(140, 10, 50, 20);
  CDlgItemResizer resizer;
  // The control spans x 140 to 190 and keeps its place, so a 150-wide parent is expected to hide
  // it; at 220 it fits and is shown again unchanged.
  resizer.Add(control, ANCHOR_LEFT | ANCHOR_TOP | ANCHOR_HIDE_OUTSIDE);
  parent.resize(150, 100);
  resizer.Resize(&parent);
  EXPECT_TRUE(control->isHidden());
  parent.resize(220, 100);
  resizer.Resize(&parent);
  EXPECT_FALSE(control->isHidden());
  EXPECT_EQ(control->geometry(), QRect(140, 10, 50, 20));
}

TEST(ResizablePropertySheetTest, TabControlPagesAndButtonsFollowTheSize) {
  CResizablePropertySheet sheet(L"Sheet");
  auto* page = new tolmira::ui::PropertyPage(L"Page");
  sheet.AddPage(page);
  sheet.show();
  // show comes before Create, and the opening size is expected to become the minimum size.
  ASSERT_TRUE(sheet.Create());
  const QSize opening = sheet.size();
  const QRect ok = tolmira::ui::FindControl(&sheet, 1)->geometry();
  const QRect tabs = sheet.TabControl()->geometry();
  const QRect pageRect = sheet.GetPageRect();
  EXPECT_EQ(sheet.minimumSize(), opening);

  // Growing by 100 and 50 should move the control with id 1 by the whole change, stretch the tab
  // control and the page rectangle, and keep the grip in the bottom right corner.
  sheet.resize(opening + QSize(100, 50));
  EXPECT_EQ(tolmira::ui::FindControl(&sheet, 1)->geometry(), ok.translated(100, 50));
  EXPECT_EQ(sheet.TabControl()->geometry(), tabs.adjusted(0, 0, 100, 50));
  EXPECT_EQ(sheet.GetPageRect(), pageRect.adjusted(0, 0, 100, 50));
  EXPECT_EQ(sheet.GetGripRect().bottomRight(), sheet.rect().bottomRight());
}
