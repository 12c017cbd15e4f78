#pragma once
// The console's icons and bitmaps by resource id: the Qt resource files
// ":/quillane/icons/<id>.png" and ":/quillane/bitmaps/<id>.png" of the module;
// an icon without its file is the drawn picture of that id
// (ConsolePictures.h).
#include <QIcon>
#include <QPixmap>

#include "platform/base/win_types.h"

namespace quillane {

// A null icon when the module has neither a file nor a drawn picture of
// that id.
QIcon LoadConsoleIcon(UINT id);
// A null pixmap when the module has none of that id.
QPixmap LoadConsoleBitmap(UINT id);

}  // namespace quillane
