/*
 * Stores an integer id on widgets as a Qt dynamic property and finds children by it.
 */
#include "platform/ui/control_id.h"

#include <QVariant>
#include <QWidget>

namespace tolmira::ui {

namespace {
constexpr const char* kIdProperty = "tolmiraControlId";
}

void SetControlId(QWidget* control, int id) { control->setProperty(kIdProperty, id); }

int ControlId(const QWidget* control) { return control->property(kIdProperty).toInt(); }

// Asking for id 0 matches the first child with no id set.
QWidget* FindControl(const QWidget* parent, int id) {
  for (QWidget* child : parent->findChildren<QWidget*>()) {
    if (ControlId(child) == id) return child;
  }
  return nullptr;
}

}  // namespace tolmira::ui
