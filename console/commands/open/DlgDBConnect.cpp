/*
 * Builds the frameless connect window from three parts stacked with no margins or spacing: the
 * formatted text on a label, a one-pixel black line and a progress bar. Play turns the bar into a
 * busy indicator, sizes the window to its contents and centres it on the primary screen's free
 * area before showing it. ConnectText reads the label back.
 */
#include "console/commands/open/DlgDBConnect.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/text/format.h"
#include "platform/ui/control_id.h"

namespace quillane {
namespace {

// The blanks keep the static as wide as the window whatever the name.
constexpr const wchar_t* kConnectingText =
    L"  Connecting to '%s'...                                                              .";
// The line is fixed at this width and one pixel high; adjustSize in Play sizes the window from it
// and the label.
constexpr int kLineWidth = 197;

}  // namespace

CDlgDBConnect::CDlgDBConnect(const std::wstring& text, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName("dbConnect");
  tolmira::ui::SetControlId(this, IDD_DB_CONNECT);
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);

  // The label holds the whole formatted line, padding blanks included, so ConnectText returns them
  // too.
  text_ = new QLabel(QString::fromStdWString(tolmira::text::format(kConnectingText, text)), this);
  text_->setObjectName("text");
  text_->setAutoFillBackground(true);
  text_->setBackgroundRole(QPalette::Button);

  auto* line = new QFrame(this);
  line->setObjectName("line");
  line->setFixedSize(kLineWidth, 1);
  line->setStyleSheet("background: black");

  animation_ = new QProgressBar(this);
  animation_->setObjectName("animation");
  animation_->setTextVisible(false);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(text_);
  layout->addWidget(line);
  layout->addWidget(animation_);
}

void CDlgDBConnect::Play() {
  // A bar without a range runs its busy animation until it is stopped.
  animation_->setRange(0, 0);
  // Sizing comes before centring because the move uses rect(). With a screen centre of (960,540)
  // and a rect centre of (100,20), the window's top-left lands at (860,520).
  adjustSize();
  if (const QScreen* screen = QApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  show();
}

std::wstring CDlgDBConnect::ConnectText() const { return text_->text().toStdWString(); }

}  // namespace quillane
