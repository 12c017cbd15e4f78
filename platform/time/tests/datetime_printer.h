#pragma once
// Lets test failures show a date-time as text instead of its bytes.
#include <ostream>

#include "platform/text/text.h"
#include "platform/time/datetime.h"

namespace tolmira::time {

inline void PrintTo(const DateTime& value, std::ostream* out) {
  switch (value.status()) {
    case DateTime::Status::null:
      *out << "(null)";
      break;
    case DateTime::Status::invalid:
      *out << "(invalid)";
      break;
    case DateTime::Status::valid:
      *out << text::narrow(value.format(L"%Y-%m-%d %H:%M:%S"));
      break;
  }
}

}  // namespace tolmira::time
