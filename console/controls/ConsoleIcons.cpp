#include "console/controls/ConsoleIcons.h"

#include <QFile>
#include <QString>

namespace quillane {

QIcon LoadConsoleIcon(UINT id) {
  const QString path = QStringLiteral(":/quillane/icons/%1.png").arg(id);
  return QFile::exists(path) ? QIcon(path) : QIcon();
}

QPixmap LoadConsoleBitmap(UINT id) { return QPixmap(QStringLiteral(":/quillane/bitmaps/%1.png").arg(id)); }

}  // namespace quillane
