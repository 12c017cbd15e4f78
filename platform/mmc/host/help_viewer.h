#pragma once
// The console's help: a topic asked for as "<help folder>::/<page>" is
// shown from the HTML help folder in a window of its own; with no such
// folder installed nothing is shown.
#include <string>

class QWidget;

namespace tolmira::mmc::host {

// The window showing the page (owned by `parent`), or null when the help
// folder or the page is not there.
QWidget* show_help_topic(QWidget* parent, const std::wstring& topic);

}  // namespace tolmira::mmc::host
