/*
 * Stacks two auto-repeating arrow buttons in a fixed column 18 pixels wide and as tall as the
 * buddy. Each click steps the buddy's number by one and clamps it to the stored range, with the
 * default range 0 to 100.
 */
#include "console/controls/SpinButtonCtrl.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace quillane {

namespace {

QToolButton* ArrowButton(QWidget* parent, Qt::ArrowType arrow, const char* name) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setArrowType(arrow);
  button->setAutoRepeat(true);
  // NoFocus keeps keyboard focus in the buddy while the arrows are clicked.
  button->setFocusPolicy(Qt::NoFocus);
  button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  return button;
}

}  // namespace

CSpinButtonCtrl::CSpinButtonCtrl(QLineEdit* buddy, QWidget* parent) : QWidget(parent), buddy_(buddy) {
  QToolButton* up = ArrowButton(this, Qt::UpArrow, "up");
  QToolButton* down = ArrowButton(this, Qt::DownArrow, "down");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(up);
  layout->addWidget(down);
  // The buddy must stay valid for the control's lifetime, because the size and every step read it.
  setFixedSize(18, buddy->sizeHint().height());
  connect(up, &QToolButton::clicked, this, [this] { StepBy(1); });
  connect(down, &QToolButton::clicked, this, [this] { StepBy(-1); });
}

void CSpinButtonCtrl::SetRange(int minimum, int maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
}

void CSpinButtonCtrl::StepBy(int steps) {
  // Text that is not a number reads as 0, so "abc" stepped up gives 1. A typed value outside the
  // range is clamped on the first step. std::clamp requires minimum_ not to exceed maximum_.
  const int value = std::clamp(buddy_->text().toInt() + steps, minimum_, maximum_);
  buddy_->setText(QString::number(value));
}

}  // namespace quillane
