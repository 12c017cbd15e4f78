#pragma once
// Controls found by their dialog id, as the dialogs of the system name them.
class QWidget;

namespace tolmira::ui {

void SetControlId(QWidget* control, int id);
// The control's id, 0 when it has none.
int ControlId(const QWidget* control);
// The first child (at any depth) of `parent` with that id, or null.
QWidget* FindControl(const QWidget* parent, int id);

}  // namespace tolmira::ui
