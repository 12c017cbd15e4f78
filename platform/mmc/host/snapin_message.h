#pragma once
// The modal message box a snap-in asks the console for (IConsole::MessageBox).
#include "platform/mmc/console/console_items.h"

class QWidget;

namespace tolmira::mmc::host {

// Shows the message with the buttons and icon of its style bits (MB_OK,
// MB_OKCANCEL, MB_YESNO; MB_ICON...) and returns the button pressed as
// IDOK, IDCANCEL, IDYES or IDNO. Closing the box answers as Cancel, or as
// No for a Yes/No question, or OK.
int show_snapin_message(QWidget* parent, const console::MessageShown& message);

}  // namespace tolmira::mmc::host
