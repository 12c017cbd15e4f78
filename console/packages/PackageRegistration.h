#pragma once
// The database and tree work of the package wizard's Create step once the
// package lies in the repository: the package's category (an existing
// category node whose name matches without regard to case, or a new
// category), the package row, and the package's item in the result pane.
#include <functional>

class QWidget;

namespace quillane {

class CSheetSWPkgWiz;

// False when the category or the package row was refused (the last-error
// text was shown); the row is then not written. `advance` moves the
// progress bar on by a number of percent.
bool RegisterPackage(CSheetSWPkgWiz& sheet, QWidget* owner, const std::function<void(int percent)>& advance);

}  // namespace quillane
