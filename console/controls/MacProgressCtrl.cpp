/*
 * Paints a QProgressBar as a raised, shaded bar inside a sunken well. The constructor derives five
 * shades from the fixed base colour once. Each paint takes the two shadow colours from the current
 * palette, works out the filled rectangle from the range and value, and draws the bar and then the
 * well's edges into a pixmap. That pixmap is copied to the widget in one step. Vertical bars reuse
 * the horizontal shading through a transform that swaps the axes.
 */
#include "console/controls/MacProgressCtrl.h"

#include <QPainter>
#include <QPixmap>
#include <QTransform>
#include <initializer_list>

namespace quillane {

namespace {

// Each lighter or darker step moves a channel by 51. A channel that would go past 255 or below 0
// stays unchanged.
constexpr int kStep = 51;
constexpr int kPlainBarLimit = 3;

// Example with the base (90, 109, 198): light1 is (141, 160, 249), light2 is (192, 211, 249),
// because 249 + 51 would pass 255. dark1 is (39, 58, 147) and dark2 is (39, 7, 96).
int Up(int channel) { return channel + kStep > 255 ? channel : channel + kStep; }
int Down(int channel) { return channel < kStep ? channel : channel - kStep; }
int Half(int high, int low) {
  const int difference = high - low;
  // This gives low plus the floor of half the difference, whatever its sign. High 13 and low 10
  // give 10 + 1 = 11; high 10 and low 13 give 13 - 2 = 11.
  return low + (difference >= 0 ? difference / 2 : -((-difference + 1) / 2));
}

// Draws from `from` towards `to` without the end point; lines run straight.
void Line(QPainter& painter, QPoint from, QPoint to) {
  // Each step moves by the sign of the difference on each axis. On a straight segment the loop
  // stops one point short of `to`, and equal points draw nothing.
  const int dx = (to.x() > from.x()) - (to.x() < from.x());
  const int dy = (to.y() > from.y()) - (to.y() < from.y());
  for (QPoint at = from; at != to; at += QPoint(dx, dy)) painter.drawPoint(at);
}

void Polyline(QPainter& painter, std::initializer_list<QPoint> points) {
  // Neighbouring segments share their joint: each Line stops before its end point, and the next
  // Line draws that point as its start. The final point is left undrawn.
  const QPoint* previous = nullptr;
  for (const QPoint& point : points) {
    if (previous) Line(painter, *previous, point);
    previous = &point;
  }
}

}  // namespace

// The shades depend only on the fixed base colour, so they are computed once. Only the shadows
// follow the palette at paint time.
CMacProgressCtrl::CMacProgressCtrl(QWidget* parent)
    : QProgressBar(parent),
      base_(kBaseColour),
      light1_(Lighter(base_)),
      light2_(Lighter(light1_)),
      light3_(Lighter(light2_)),
      dark1_(Darker(base_)),
      dark2_(Darker(dark1_)) {
  setTextVisible(false);
  // paintEvent covers the whole widget with an opaque pixmap, so Qt does not need to clear the
  // background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QColor CMacProgressCtrl::Lighter(QColor colour) {
  return QColor(Up(colour.red()), Up(colour.green()), Up(colour.blue()));
}

QColor CMacProgressCtrl::Darker(QColor colour) {
  return QColor(Down(colour.red()), Down(colour.green()), Down(colour.blue()));
}

QColor CMacProgressCtrl::Halfway(QColor high, QColor low) {
  return QColor(Half(high.red(), low.red()), Half(high.green(), low.green()), Half(high.blue(), low.blue()));
}

CMacProgressCtrl::Shades CMacProgressCtrl::CurrentShades() const {
  const QColor darkShadow = palette().color(QPalette::Shadow);
  const QColor buttonShadow = palette().color(QPalette::Dark);
  // halfway lies between the palette's Shadow and Dark colours. It is used for the column just
  // right of the bar.
  return {base_, light1_, light2_, light3_, dark1_, dark2_, darkShadow, buttonShadow, Halfway(darkShadow, buttonShadow)};
}

QRect CMacProgressCtrl::FilledRect(QSize client) const {
  // long long keeps the span and the product done * extent from overflowing int. Example: range 0
  // to 200, value 50 and width 120 give 50 * 120 / 200 = 30 filled pixels.
  const long long span = static_cast<long long>(maximum()) - minimum();
  long long done = static_cast<long long>(value()) - minimum();
  // An empty or reversed range, or a value at or below the minimum, fills nothing. A value above
  // the maximum fills the whole extent.
  if (span <= 0 || done <= 0) done = 0;
  if (done > span) done = span;
  const bool vertical = orientation() == Qt::Vertical;
  const long long extent = vertical ? client.height() : client.width();
  const int length = span <= 0 ? 0 : static_cast<int>(done * extent / span);
  if (vertical) return QRect(0, client.height() - length, client.width(), length);
  return QRect(0, 0, length, client.height());
}

void CMacProgressCtrl::DrawRaisedBar(QPainter& painter, const QRect& bar, const Shades& s) const {
  // l, t, r, b with r and b exclusive, as the shading table counts them.
  const int l = bar.left(), t = bar.top(), r = bar.left() + bar.width(), b = bar.top() + bar.height();
  // light3 fills the body first. Each later pen overwrites earlier ones where they cross, so the
  // order of the passes decides the final edge colours.
  painter.fillRect(bar, s.light3);

  painter.setPen(s.light1);
  Line(painter, {l + 2, t + 2}, {r - 2, t + 2});
  Line(painter, {l + 2, b - 4}, {r - 2, b - 4});
  painter.drawPoint(l + 1, t + 1);
  painter.drawPoint(l + 1, b - 3);

  painter.setPen(s.light2);
  Polyline(painter, {{l + 2, b - 5}, {r - 3, b - 5}, {r - 3, t + 3}, {l + 1, t + 3}});
  painter.drawPoint(l + 1, t + 2);
  painter.drawPoint(l + 1, b - 4);

  painter.setPen(s.base);
  Polyline(painter, {{l, b - 1}, {l, t}, {l + 2, t}});
  Line(painter, {l + 2, t + 1}, {r - 1, t + 1});
  Line(painter, {l + 2, b - 3}, {r - 2, b - 3});
  painter.drawPoint(l + 1, b - 2);

  painter.setPen(s.dark1);
  Line(painter, {l + 2, t}, {r, t});
  Polyline(painter, {{l + 2, b - 2}, {r - 2, b - 2}, {r - 2, t + 1}});
  painter.drawPoint(l + 1, b - 1);

  painter.setPen(s.dark2);
  Polyline(painter, {{l + 2, b - 1}, {r - 1, b - 1}, {r - 1, t}});

  painter.setPen(s.halfway);
  // The columns at r and r + 1 lie just outside the bar's rectangle, over the well.
  Line(painter, {r, t}, {r, b});
  painter.setPen(s.buttonShadow);
  Line(painter, {r + 1, t}, {r + 1, b});
}

// Draws only the well edges the bar does not cover: Dark along the top and left, Light along the
// right and bottom. Coordinates run to width - 1 and height - 1.
void CMacProgressCtrl::DrawWell(QPainter& painter, const QRect& client, const QRect& filled) const {
  const QColor shadow = palette().color(QPalette::Dark);
  const QColor highlight = palette().color(QPalette::Light);
  const int right = client.width() - 1, bottom = client.height() - 1;
  if (orientation() == Qt::Vertical) {
    // For a vertical bar, the left shadow and right highlight stop just above the filled part. The
    // bottom highlight appears only when nothing is filled.
    const int wellBottom = filled.isEmpty() ? bottom : filled.top() - 1;
    painter.setPen(shadow);
    painter.drawLine(0, 0, right, 0);
    painter.drawLine(0, 0, 0, wellBottom);
    painter.setPen(highlight);
    painter.drawLine(right, 1, right, wellBottom);
    if (filled.isEmpty()) painter.drawLine(1, bottom, right, bottom);
  } else {
    // For a horizontal bar, the top shadow starts just right of the fill and the left shadow
    // appears only when the bar is empty. When empty, the bottom highlight starts one pixel in, so
    // the left shadow's corner stays.
    const int wellLeft = filled.isEmpty() ? 0 : filled.right() + 1;
    painter.setPen(shadow);
    painter.drawLine(wellLeft, 0, right, 0);
    if (filled.isEmpty()) painter.drawLine(0, 0, 0, bottom);
    painter.setPen(highlight);
    painter.drawLine(right, 1, right, bottom);
    painter.drawLine(wellLeft + (filled.isEmpty() ? 1 : 0), bottom, right, bottom);
  }
}

void CMacProgressCtrl::paintEvent(QPaintEvent*) {
  const QRect client = rect();
  QPixmap canvas(client.size());
  canvas.fill(palette().color(QPalette::Button));
  {
    QPainter painter(&canvas);
    const QRect filled = FilledRect(client.size());
    const Shades shades = CurrentShades();
    if (!filled.isEmpty()) {
      if (orientation() == Qt::Horizontal) {
        DrawRaisedBar(painter, filled, shades);
      } else if (filled.height() <= kPlainBarLimit) {
        painter.fillRect(filled, shades.base);
      } else {
        // The same shading across the width: draw the horizontal bar with x and y swapped.
        painter.setTransform(QTransform(0, 1, 1, 0, 0, 0));
        DrawRaisedBar(painter, QRect(filled.top(), filled.left(), filled.height(), filled.width()), shades);
        painter.resetTransform();
      }
    }
    DrawWell(painter, client, filled);
  }
  QPainter(this).drawPixmap(0, 0, canvas);
}

}  // namespace quillane
