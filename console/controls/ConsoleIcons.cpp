/*
 * Looks up console icons and bitmaps by numeric id among the module's Qt resources; only icons
 * fall back to a drawn picture.
 */
#include "console/controls/ConsoleIcons.h"

#include <QFile>
#include <QString>

#include "console/controls/ConsolePictures.h"

namespace quillane {

QIcon LoadConsoleIcon(UINT id) {
  const QString path = QStringLiteral(":/quillane/icons/%1.png").arg(id);
  // Without a file, id 252 gets the drawn padlock, and any other id gets a null icon.
  if (QFile::exists(path)) return QIcon(path);
  const QPixmap drawn = DrawnConsolePicture(id);
  return drawn.isNull() ? QIcon() : QIcon(drawn);
}

QPixmap LoadConsoleBitmap(UINT id) { return QPixmap(QStringLiteral(":/quillane/bitmaps/%1.png").arg(id)); }

}  // namespace quillane
