#pragma once
// An up-down control beside a text field, its buddy: the arrows step the
// number in the buddy within the control's range, while the field itself
// takes whatever digits are typed, so that the dialog checks the range on
// OK with its own message (a spin box would clamp what is typed instead).
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace quillane {

class CSpinButtonCtrl : public QWidget {
 public:
  CSpinButtonCtrl(QLineEdit* buddy, QWidget* parent = nullptr);

  void SetRange(int minimum, int maximum);
  int Minimum() const { return minimum_; }
  int Maximum() const { return maximum_; }

  // One step up or down from the buddy's number, brought into the range.
  void StepBy(int steps);

 private:
  QLineEdit* buddy_;
  int minimum_ = 0;
  int maximum_ = 100;
};

}  // namespace quillane
