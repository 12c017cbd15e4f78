#include "platform/text/format.h"

namespace tolmira::text {
namespace detail {
namespace {

// Rewrites the Microsoft-only parts of a printf format into what fmt's printf
// reads: %S becomes %s (fmt picks the width from the argument) and the I64
// and I32 length prefixes become ll and nothing.
template <typename Char>
std::basic_string<Char> normalise(std::basic_string_view<Char> format) {
  std::basic_string<Char> out;
  out.reserve(format.size());
  for (std::size_t i = 0; i < format.size(); ++i) {
    const Char c = format[i];
    out += c;
    if (c != Char('%')) continue;
    if (i + 1 < format.size() && format[i + 1] == Char('%')) {
      out += format[++i];
      continue;
    }
    // Copy flags, width and precision, then look at the length and type.
    std::size_t j = i + 1;
    while (j < format.size()) {
      const Char f = format[j];
      if (f == Char('-') || f == Char('+') || f == Char(' ') || f == Char('#') ||
          f == Char('0') || (f >= Char('1') && f <= Char('9')) || f == Char('.') ||
          f == Char('*')) {
        out += f;
        ++j;
      } else {
        break;
      }
    }
    if (j + 2 < format.size() && format[j] == Char('I') && format[j + 1] == Char('6') &&
        format[j + 2] == Char('4')) {
      out += Char('l');
      out += Char('l');
      j += 3;
    } else if (j + 2 < format.size() && format[j] == Char('I') && format[j + 1] == Char('3') &&
               format[j + 2] == Char('2')) {
      j += 3;
    }
    if (j < format.size() && format[j] == Char('S')) {
      out += Char('s');
      ++j;
    }
    i = j - 1;
  }
  return out;
}

template <typename Char>
std::basic_string<Char> format_packed(std::basic_string_view<Char> format,
                                      fmt::basic_format_args<fmt::basic_printf_context_t<Char>> args) {
  try {
    return fmt::vsprintf(normalise(format), args);
  } catch (const std::exception&) {
    return std::basic_string<Char>(format);
  }
}

}  // namespace
}  // namespace detail

std::string vformat(std::string_view format, fmt::printf_args args) { return detail::format_packed(format, args); }
std::wstring vformat(std::wstring_view format, fmt::wprintf_args args) { return detail::format_packed(format, args); }

}  // namespace tolmira::text
