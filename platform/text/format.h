#pragma once
// printf-style formatting with the rules of the system's format strings: %s
// takes any string type (narrow or wide) in a narrow or a wide format, %S is
// the same as %s, and the I64 length prefix is accepted. A format that does
// not match its arguments yields the format text itself, never a crash.
#include <fmt/printf.h>

#include <string>
#include <string_view>
#include <type_traits>

#include "platform/text/text.h"

namespace tolmira::text {

namespace detail {

template <typename Char>
std::basic_string<Char> convert_string(std::string_view s) {
  if constexpr (std::is_same_v<Char, char>) {
    return std::string(s);
  } else {
    return widen(s);
  }
}

template <typename Char>
std::basic_string<Char> convert_string(std::wstring_view s) {
  if constexpr (std::is_same_v<Char, wchar_t>) {
    return std::wstring(s);
  } else {
    return narrow(s);
  }
}

// Any string argument becomes a string of the format's character type; a
// null string pointer becomes an empty text. Other arguments pass unchanged.
template <typename Char, typename T>
decltype(auto) adapt_argument(const T& value) {
  if constexpr (std::is_convertible_v<const T&, std::string_view> ||
                std::is_convertible_v<const T&, std::wstring_view>) {
    using View = std::conditional_t<std::is_convertible_v<const T&, std::string_view>,
                                    std::string_view, std::wstring_view>;
    if constexpr (std::is_pointer_v<T>) {
      if (value == nullptr) return std::basic_string<Char>();
    }
    return convert_string<Char>(View(value));
  } else {
    return value;
  }
}

}  // namespace detail

// The formatting itself, out of line and once per character type: format()
// only packs its arguments. A format that does not match its arguments
// yields the format text itself.
std::string vformat(std::string_view format, fmt::printf_args args);
std::wstring vformat(std::wstring_view format, fmt::wprintf_args args);

template <typename... Args>
std::string format(std::string_view fmt_text, const Args&... args) {
  return vformat(fmt_text, fmt::make_printf_args(detail::adapt_argument<char>(args)...));
}

template <typename... Args>
std::wstring format(std::wstring_view fmt_text, const Args&... args) {
  return vformat(fmt_text, fmt::make_wprintf_args(detail::adapt_argument<wchar_t>(args)...));
}

}  // namespace tolmira::text
