#pragma once
// A picture control that paints a 151 x 194 bitmap whose magenta pixels
// (RGB 255, 0, 255) are transparent.
#include <QWidget>
#include <QPixmap>

#include "platform/base/win_types.h"

namespace quillane {

class CStaticTransparent : public QWidget {
 public:
  static constexpr QSize kImageSize{151, 194};

  explicit CStaticTransparent(QWidget* parent = nullptr);

  // Loads the bitmap of the module's resources; false when there is none.
  bool SetBitmap(UINT bitmapId);
  // As SetBitmap, from a pixmap the caller already holds.
  void SetPixmap(const QPixmap& bitmap);
  bool HasBitmap() const { return hasBitmap_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap image_;
  bool hasBitmap_ = false;
};

}  // namespace quillane
