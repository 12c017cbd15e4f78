#pragma once
// A wizard's note: word-wrapped text on the light yellow of notes,
// RGB(255, 255, 221).
#include <QLabel>
#include <string_view>

namespace quillane {

QLabel* MakeNoteLabel(std::wstring_view text, QWidget* parent);

}  // namespace quillane
