#pragma once
// The error record that every operation of the management libraries fills
// through SetError, and the categories of its codes.
#include <cstddef>
#include <cstdint>

// type: the category of code (ErrorType); code: 0 means no error; text: the
// error data of the last SetError that copied text, NUL-terminated.
struct ErrorStruct {
  std::int32_t type;
  std::int32_t code;
  char text[132];
};
static_assert(sizeof(ErrorStruct) == 140, "ErrorStruct crosses library boundaries with this size");

// The categories of ErrorStruct::type.
enum ErrorType : std::int32_t {
  kErrorTypeSystem = 0,      // a platform error code
  kErrorTypeMgt = 1,         // a management code
  kErrorTypeWsaErrWol = 2,   // a socket error of the wake-up
  kErrorTypeWsaErrDisc = 3,  // a socket error of the discovery broadcast
  kErrorTypeFtpErr = 4,      // reserved
  kErrorTypeExtTrap = 5,     // an error reported by a terminal's trap
};

// The most text the record holds.
inline constexpr std::size_t kErrorTextMax = sizeof(ErrorStruct::text) - 1;
