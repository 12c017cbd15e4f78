#pragma once
// The outcome of a file operation: a value, or the Win32 code of the failure
// that prevented it. Nothing in this facility throws across its interface.
#include <utility>

#include "platform/base/win_types.h"

namespace tolmira::fs {

// The failing side of a Result: `return Failure{ERROR_FILE_NOT_FOUND};`.
struct Failure {
  LONG error;
};

template <typename T>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(Failure failure) : error_(failure.error) {}

  bool ok() const { return error_ == ERROR_SUCCESS; }
  explicit operator bool() const { return ok(); }
  LONG error() const { return error_; }

  // The value; default-constructed when the operation failed.
  const T& value() const& { return value_; }
  T& value() & { return value_; }
  T&& value() && { return std::move(value_); }
  const T& operator*() const& { return value_; }
  T& operator*() & { return value_; }
  const T* operator->() const { return &value_; }
  T* operator->() { return &value_; }

 private:
  T value_{};
  LONG error_ = ERROR_SUCCESS;
};

}  // namespace tolmira::fs
