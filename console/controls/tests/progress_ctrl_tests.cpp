/*
 * Tests `CMacProgressCtrl`'s shading helpers and the picture it paints. The fixture gives the bar
 * a known palette of face, shadow, dark shadow and highlight colours, on a 100 x 20 widget with
 * range 0..100. The drawing tests then read single pixels from a grab of the widget.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPalette>

#include "console/controls/MacProgressCtrl.h"

namespace quillane {
namespace {

// Each step moves every channel by 51. A channel that would pass 255 or drop below 0 keeps its
// value: green 211 + 51 = 262, so green stays 211, and red 39 − 51 < 0, so red stays 39.
TEST(MacProgressShades, LighterAndDarkerStopAtTheChannelLimits) {
  const QColor base(CMacProgressCtrl::kBaseColour);
  const QColor light1 = CMacProgressCtrl::Lighter(base);
  const QColor light2 = CMacProgressCtrl::Lighter(light1);
  const QColor light3 = CMacProgressCtrl::Lighter(light2);
  const QColor dark1 = CMacProgressCtrl::Darker(base);
  const QColor dark2 = CMacProgressCtrl::Darker(dark1);
  EXPECT_EQ(light1, QColor(141, 160, 249));
  EXPECT_EQ(light2, QColor(192, 211, 249));
  EXPECT_EQ(light3, QColor(243, 211, 249));
  EXPECT_EQ(dark1, QColor(39, 58, 147));
  EXPECT_EQ(dark2, QColor(39, 7, 96));
}

// The result is the first colour plus half the difference, rounded down. For example, 127 / 2
// gives 63, and 11 + floor(−1 / 2) gives 10, not 11.
TEST(MacProgressShades, HalfwayRoundsTheHalfDifferenceDown) {
  EXPECT_EQ(CMacProgressCtrl::Halfway(QColor(0, 0, 0), QColor(128, 127, 1)), QColor(64, 63, 0));
  EXPECT_EQ(CMacProgressCtrl::Halfway(QColor(200, 11, 5), QColor(100, 10, 5)), QColor(150, 10, 5));
}

class MacProgressBar : public ::testing::Test {
 protected:
  void SetUp() override {
    QPalette palette = bar_.palette();
    palette.setColor(QPalette::Button, kFace);
    palette.setColor(QPalette::Dark, kShadow);
    palette.setColor(QPalette::Shadow, kDarkShadow);
    palette.setColor(QPalette::Light, kHighlight);
    bar_.setPalette(palette);
    bar_.resize(100, 20);
    bar_.setRange(0, 100);
  }
  QImage Picture() { return bar_.grab().toImage(); }

  const QColor kFace{200, 200, 200}, kShadow{128, 128, 128}, kDarkShadow{0, 0, 0}, kHighlight{255, 255, 255};
  CMacProgressCtrl bar_;
};

// The fill covers width × (value − low) / (high − low), truncated. For 0..3 at 1, 100 / 3 gives
// 33. A vertical bar fills from the bottom, so 25% of 20 is 5 pixels starting at y 15. An empty
// range (5..5) fills nothing.
TEST_F(MacProgressBar, FilledPartFollowsThePositionTruncated) {
  const struct {
    int low, high, value;
    Qt::Orientation orientation;
    QRect filled;
  } cases[] = {
      {0, 100, 50, Qt::Horizontal, {0, 0, 50, 20}}, {0, 3, 1, Qt::Horizontal, {0, 0, 33, 20}},
      {10, 20, 10, Qt::Horizontal, {0, 0, 0, 20}},   {0, 100, 25, Qt::Vertical, {0, 15, 100, 5}},
      {5, 5, 5, Qt::Horizontal, {0, 0, 0, 20}},
  };
  for (const auto& c : cases) {
    bar_.setOrientation(c.orientation);
    bar_.setRange(c.low, c.high);
    bar_.setValue(c.value);
    EXPECT_EQ(bar_.FilledRect(QSize(100, 20)), c.filled) << c.low << ".." << c.high << " at " << c.value;
  }
}

// The top and left edges are drawn in the Dark colour and the right and bottom edges in Light.
// Everything inside is the Button face.
TEST_F(MacProgressBar, PositionAtTheLowerBoundDrawsOnlyTheSunkenFrame) {
  bar_.setValue(0);
  const QImage picture = Picture();
  EXPECT_EQ(picture.pixelColor(50, 0), kShadow);
  EXPECT_EQ(picture.pixelColor(0, 10), kShadow);
  EXPECT_EQ(picture.pixelColor(99, 10), kHighlight);
  EXPECT_EQ(picture.pixelColor(50, 19), kHighlight);
  for (int x = 1; x < 99; ++x)
    for (int y = 1; y < 19; ++y) ASSERT_EQ(picture.pixelColor(x, y), kFace) << x << "," << y;
}

TEST_F(MacProgressBar, FilledPartIsARaisedShadedBar) {
  bar_.setValue(50);  // l 0, t 0, r 50, b 20
  const QImage picture = Picture();
  const QColor base(CMacProgressCtrl::kBaseColour);
  const QColor light1 = CMacProgressCtrl::Lighter(base);
  const QColor light2 = CMacProgressCtrl::Lighter(light1);
  const QColor light3 = CMacProgressCtrl::Lighter(light2);
  const QColor dark1 = CMacProgressCtrl::Darker(base);
  const QColor dark2 = CMacProgressCtrl::Darker(dark1);
  const struct {
    // The fill's outer ring is base colour, then dark1 or dark2 toward the lower and right edges
    // and light1 or light2 toward the upper left. The middle is light3. The column just past the
    // fill (x 50) blends dark shadow and shadow.
    int x, y;
    QColor colour;
  } pixels[] = {
      {1, 1, light1},  {10, 2, light1}, {10, 16, light1}, {10, 15, light2}, {47, 10, light2}, {0, 10, base},
      {10, 1, base},   {10, 17, base},  {10, 0, dark1},   {10, 18, dark1},  {48, 10, dark1},  {10, 19, dark2},
      {49, 10, dark2}, {20, 8, light3}, {50, 10, CMacProgressCtrl::Halfway(kDarkShadow, kShadow)},
      {51, 10, kShadow}, {60, 0, kShadow}, {99, 10, kHighlight}, {70, 19, kHighlight}, {70, 10, kFace},
  };
  for (const auto& p : pixels) EXPECT_EQ(picture.pixelColor(p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST_F(MacProgressBar, ShortVerticalFillIsAPlainBaseRectangle) {
  bar_.setOrientation(Qt::Vertical);
  // 10 of 100 on a height of 20 is 2 pixels, so only the bottom rows are base colour and the
  // middle stays face.
  bar_.setValue(10);  // 2 of 20 pixels
  const QImage picture = Picture();
  EXPECT_EQ(picture.pixelColor(50, 19), QColor(CMacProgressCtrl::kBaseColour));
  EXPECT_EQ(picture.pixelColor(50, 10), kFace);
}

}  // namespace
}  // namespace quillane
