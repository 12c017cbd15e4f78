/*
 * Makes a word-wrapped, boxed label coloured as a wizard note and gives it to `parent` as its Qt
 * parent.
 */
#include "console/controls/NoteLabel.h"

#include <QPalette>
#include <string>

namespace quillane {

QLabel* MakeNoteLabel(std::wstring_view text, QWidget* parent) {
  auto* note = new QLabel(QString::fromStdWString(std::wstring(text)), parent);
  note->setWordWrap(true);
  note->setAutoFillBackground(true);
  note->setFrameShape(QFrame::Box);
  note->setMargin(6);
  QPalette palette = note->palette();
  // With autoFillBackground, setting Window and WindowText keeps the yellow fill and black text
  // whatever the style's colours are.
  palette.setColor(QPalette::Window, QColor(255, 255, 221));
  palette.setColor(QPalette::WindowText, Qt::black);
  note->setPalette(palette);
  return note;
}

}  // namespace quillane
