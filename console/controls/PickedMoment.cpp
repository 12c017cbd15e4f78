/*
 * Combines a picker's date and time field by field, dropping milliseconds.
 */
#include "console/controls/PickedMoment.h"

namespace quillane {

tolmira::time::DateTime PickedMoment(const QDate& date, const QTime& time) {
  return tolmira::time::DateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second());
}

}  // namespace quillane
