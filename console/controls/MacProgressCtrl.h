#pragma once
// A progress bar drawn as a shaded, raised bar in a sunken well. Range and
// position are set as on any progress bar; vertical bars fill from the
// bottom.
#include <QColor>
#include <QProgressBar>

class QPainter;

namespace quillane {

class CMacProgressCtrl : public QProgressBar {
 public:
  static constexpr QRgb kBaseColour = qRgb(90, 109, 198);

  explicit CMacProgressCtrl(QWidget* parent = nullptr);

  // Adds 51 to each channel that stays within 255.
  static QColor Lighter(QColor colour);
  // Takes 51 from each channel that is at least 51.
  static QColor Darker(QColor colour);
  // Per channel: low plus half (rounded down) of high minus low.
  static QColor Halfway(QColor high, QColor low);

  // The filled part of a client area of that size, before shading.
  QRect FilledRect(QSize client) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Shades {
    QColor base, light1, light2, light3, dark1, dark2, darkShadow, buttonShadow, halfway;
  };
  Shades CurrentShades() const;
  void DrawRaisedBar(QPainter& painter, const QRect& bar, const Shades& shades) const;
  void DrawWell(QPainter& painter, const QRect& client, const QRect& filled) const;

  QColor base_, light1_, light2_, light3_, dark1_, dark2_;
};

}  // namespace quillane
