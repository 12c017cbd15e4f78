#pragma once
// Answers one modal dialog of the console, found by its object name: once
// it is shown, `fill` sets its fields and the named button is pressed. When
// OK leaves the dialog open (a refused entry), Cancel closes it, and the
// driver says so. The driver stops watching when it is destroyed, so a
// dialog that never opened leaves nothing behind for the next test.
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <string>

namespace quillane_testing {

class DialogDriver {
 public:
  using Fill = std::function<void(QWidget&)>;

  explicit DialogDriver(const char* dialogName, Fill fill = {}, const char* button = "ok")
      : name_(dialogName), button_(button), fill_(std::move(fill)) {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Step(); });
    timer_.start();
  }

  // What became of the dialog.
  struct Outcome {
    bool shown = false;
    bool stayedOpen = false;
  };
  Outcome Result() const { return {shown_, stayedOpen_}; }

  bool Shown() const { return shown_; }
  // OK was pressed and the dialog stayed open.
  bool StayedOpen() const { return stayedOpen_; }
  const std::wstring& Title() const { return title_; }

 private:
  void Step() {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog == nullptr || dialog->objectName() != name_) return;
    timer_.stop();
    shown_ = true;
    title_ = dialog->windowTitle().toStdWString();
    if (fill_) fill_(*dialog);
    dialog->findChild<QPushButton*>(button_)->click();
    if (dialog->isVisible()) {
      stayedOpen_ = true;
      dialog->findChild<QPushButton*>("cancel")->click();
    }
  }

  QString name_;
  const char* button_;
  Fill fill_;
  QTimer timer_;
  bool shown_ = false;
  bool stayedOpen_ = false;
  std::wstring title_;
};

}  // namespace quillane_testing
