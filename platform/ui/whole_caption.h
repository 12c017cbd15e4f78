#pragma once
// A window wide enough for its title bar to show its caption whole: window
// managers cut a caption that does not fit short in the middle.
#include <QString>

class QWidget;

namespace tolmira::ui {

// The width a title bar needs for `caption`: the caption in the bold title
// font beside the room of the window's icon and of three buttons.
int WholeCaptionWidth(const QString& caption);

// From now on `window` is widened, whenever it is shown or its caption
// changes while it is shown, to at least WholeCaptionWidth of its caption.
void KeepCaptionWhole(QWidget* window);

}  // namespace tolmira::ui
