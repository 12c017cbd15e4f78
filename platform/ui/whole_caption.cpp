/*
 * Measures the title-bar width a caption needs, and widens windows to it through an event filter.
 * The filter is parented to its window, so it is deleted with the window, and it only ever widens.
 */
#include "platform/ui/whole_caption.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QStyle>
#include <QWidget>

namespace tolmira::ui {

namespace {

// The window's icon and its buttons (minimise, maximise, close), each about
// as wide as the title bar is high.
constexpr int kTitleBarSquares = 4;

class CaptionWidener : public QObject {
 public:
  explicit CaptionWidener(QWidget* window) : QObject(window), window_(window) {}

  // Title changes on a hidden window are skipped because the next Show checks the width anyway.
  // Returning false lets the window handle every event as usual.
  bool eventFilter(QObject* watched, QEvent* event) override {
    const bool shown = event->type() == QEvent::Show;
    const bool renamed = event->type() == QEvent::WindowTitleChange && window_->isVisible();
    if (watched == window_ && (shown || renamed)) {
      const int needed = WholeCaptionWidth(window_->windowTitle());
      if (window_->width() < needed) window_->resize(needed, window_->height());
    }
    return false;
  }

 private:
  QWidget* window_;
};

}  // namespace

int WholeCaptionWidth(const QString& caption) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  font.setBold(true);
  const QStyle* style = QApplication::style();
  const int titleBar = style->pixelMetric(QStyle::PM_TitleBarHeight);
  const int frame = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
  // For a 300-pixel caption, a 20-pixel title bar and a 4-pixel frame: 300 + 4 × 20 + 2 × 4 = 388.
  return QFontMetrics(font).horizontalAdvance(caption) + kTitleBarSquares * titleBar + 2 * frame;
}

void KeepCaptionWhole(QWidget* window) { window->installEventFilter(new CaptionWidener(window)); }

}  // namespace tolmira::ui
