#pragma once
// The connect window (250): a small captionless window with the text
// "Connecting to '<name>'..." over a black line and an endless animation,
// shown without a parent while a database is being opened. The window lives
// as long as its object: destroying the object closes it.
#include <QDialog>
#include <string>

class QLabel;
class QProgressBar;

namespace quillane {

inline constexpr int IDD_DB_CONNECT = 250;

class CDlgDBConnect : public QDialog {
 public:
  explicit CDlgDBConnect(const std::wstring& text, QWidget* parent = nullptr);

  // Shows the window, centred, and starts the animation: every frame,
  // repeating without end.
  void Play();

  std::wstring ConnectText() const;

 private:
  QLabel* text_ = nullptr;
  QProgressBar* animation_ = nullptr;
};

}  // namespace quillane
