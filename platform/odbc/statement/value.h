#pragma once
// The values that travel between the system and the database: bound as
// statement parameters and read back from result columns.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/time/datetime.h"

namespace tolmira::odbc {

// A date and time of day as ODBC carries it (fraction in nanoseconds).
using Timestamp = time::SqlTimestamp;

// One parameter value. A default-constructed Value, nullptr and an empty
// std::optional are SQL NULL; an empty text is an empty text.
class Value {
 public:
  using Variant = std::variant<std::monostate, std::wstring, std::int32_t, std::int64_t, double, Timestamp>;

  Value() = default;
  Value(std::nullptr_t) {}
  Value(std::wstring text) : value_(std::move(text)) {}
  Value(std::wstring_view text) : value_(std::wstring(text)) {}
  Value(const wchar_t* text) {
    if (text != nullptr) value_ = std::wstring(text);
  }
  Value(std::int32_t number) : value_(number) {}
  Value(std::int64_t number) : value_(number) {}
  Value(double number) : value_(number) {}
  Value(Timestamp when) : value_(when) {}
  template <typename T>
  Value(const std::optional<T>& maybe) {
    if (maybe) *this = Value(*maybe);
  }

  bool is_null() const { return std::holds_alternative<std::monostate>(value_); }
  const Variant& variant() const { return value_; }

 private:
  Variant value_;
};

}  // namespace tolmira::odbc
