/*
 * Builds the text of a PostgreSQL array from a list of Values. It visits each element's held type
 * and writes NULL, a bare number, or a quoted and escaped text or timestamp, with commas between
 * the elements and braces around them.
 */
#include "platform/odbc/statement/array_text.h"

#include <cstdio>
#include <iterator>
#include <string_view>
#include <type_traits>
#include <variant>

#include "platform/odbc/statement/value_text.h"

namespace tolmira::odbc {
namespace {

void AppendQuoted(std::wstring& array, std::wstring_view text) {
  array += L'"';
  for (const wchar_t c : text) {
    // Only double quotes and backslashes are escaped, so the text a"b is written as "a\"b".
    if (c == L'"' || c == L'\\') array += L'\\';
    array += c;
  }
  array += L'"';
}

void AppendElement(std::wstring& array, const Value& element) {
  std::visit(
      [&](const auto& held) {
        using Held = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<Held, std::monostate>) {
          array += L"NULL";
        } else if constexpr (std::is_same_v<Held, std::wstring>) {
          AppendQuoted(array, held);
        } else if constexpr (std::is_same_v<Held, Timestamp>) {
          AppendQuoted(array, format_timestamp(held));
        } else if constexpr (std::is_same_v<Held, double>) {
          wchar_t text[40];
          // %.17g prints enough significant digits for the double to read back as the same value.
          std::swprintf(text, std::size(text), L"%.17g", held);
          array += text;
        } else {
          // Any other held type is written through std::to_wstring as a bare number.
          array += std::to_wstring(held);
        }
      },
      element.variant());
}

}  // namespace

std::wstring array_text(const std::vector<Value>& elements) {
  // An empty list gives {}.
  std::wstring array = L"{";
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (i > 0) array += L',';
    AppendElement(array, elements[i]);
  }
  return array + L"}";
}

}  // namespace tolmira::odbc
