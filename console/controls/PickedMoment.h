#pragma once
// The moment a date picker and a time picker show together, as the
// console's date type.
#include <QDate>
#include <QTime>

#include "platform/time/datetime.h"

namespace quillane {

// The day of `date` at the time of day of `time`, to the second.
tolmira::time::DateTime PickedMoment(const QDate& date, const QTime& time);

}  // namespace quillane
