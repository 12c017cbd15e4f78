/*
 * Shows a snap-in's message in a modal Qt message box and answers with the Win32 button id. The
 * style word is read through two masks: the low four bits choose the buttons and the next four
 * choose the icon. A style outside the handled cases gets OK and no icon.
 */
#include "platform/mmc/host/snapin_message.h"

#include <QMessageBox>

namespace tolmira::mmc::host {
namespace {

constexpr UINT kButtonBits = 0x0F;
constexpr UINT kIconBits = 0xF0;

QMessageBox::Icon icon_of(UINT style) {
  // For example, MB_YESNO | MB_ICONQUESTION is 0x24, and 0x24 & 0xF0 gives 0x20, which is
  // Question; 0x24 & 0x0F gives 4, which is Yes/No.
  switch (style & kIconBits) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

QMessageBox::StandardButtons buttons_of(UINT style) {
  switch (style & kButtonBits) {
    case MB_OKCANCEL: return QMessageBox::Ok | QMessageBox::Cancel;
    case MB_YESNO: return QMessageBox::Yes | QMessageBox::No;
    default: return QMessageBox::Ok;
  }
}

}  // namespace

int show_snapin_message(QWidget* parent, const console::MessageShown& message) {
  QMessageBox box(icon_of(message.style), QString::fromStdWString(message.title),
                  QString::fromStdWString(message.text), buttons_of(message.style), parent);
  box.setObjectName(QStringLiteral("snapinMessage"));
  // Snap-in texts quote database texts: shown as written, never as markup.
  box.setTextFormat(Qt::PlainText);
  // exec returns the StandardButton that was pressed, and it is mapped back to the IDOK, IDYES,
  // IDNO or IDCANCEL that the snap-in expects.
  switch (box.exec()) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Cancel: return IDCANCEL;
    default: return (message.style & kButtonBits) == MB_YESNO ? IDNO
                    : (message.style & kButtonBits) == MB_OKCANCEL ? IDCANCEL : IDOK;
  }
}

}  // namespace tolmira::mmc::host
