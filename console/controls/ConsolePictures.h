#pragma once
// The console's pictures that are drawn here rather than stored as resource
// files: bitmap 252, a padlock, which the refusal of a command that the user
// has no right to shows.
#include <QPixmap>

#include "platform/base/win_types.h"

namespace quillane {

inline constexpr UINT IDB_NO_PERMISSIONS = 252;

// The drawn picture of that id, 32 x 32 with a transparent background; a
// null pixmap for an id that is not drawn.
QPixmap DrawnConsolePicture(UINT id);

}  // namespace quillane
