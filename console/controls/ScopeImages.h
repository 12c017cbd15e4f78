#pragma once
// The scope pane's small image strip (bitmap 225) for the console's own
// lists and trees: each image a 16 x 16 icon, the strip's mask colour
// transparent, numbered as the scope pane numbers them.
#include <QIcon>
#include <QPixmap>

namespace quillane {

class ScopeImages {
 public:
  // Draws the strip once for all the icons asked of this object.
  ScopeImages();

  // Image `index`; a null icon outside the strip.
  QIcon Icon(int index) const;
  // Image `index`, and image `selectedIndex` while the item is selected (a
  // tree item's image and selected image).
  QIcon Icon(int index, int selectedIndex) const;

 private:
  QPixmap Image(int index) const;

  QPixmap strip_;
};

}  // namespace quillane
