#pragma once
// Copies into the fixed-width character fields of the system's records: the
// copy is cut to fit and always terminated, whatever the source.
#include <cstddef>
#include <string_view>

namespace tolmira::text {

template <typename Char>
void copy_bounded(Char* dst, std::size_t capacity, std::basic_string_view<Char> src) {
  if (capacity == 0) return;
  const std::size_t n = src.size() < capacity - 1 ? src.size() : capacity - 1;
  for (std::size_t i = 0; i < n; ++i) dst[i] = src[i];
  dst[n] = Char{};
}

template <typename Char, std::size_t N>
void copy_bounded(Char (&dst)[N], std::basic_string_view<Char> src) {
  copy_bounded(dst, N, src);
}

template <std::size_t N>
void copy_bounded(wchar_t (&dst)[N], const wchar_t* src) {
  copy_bounded(dst, N, std::wstring_view(src ? src : L""));
}

template <std::size_t N>
void copy_bounded(char (&dst)[N], const char* src) {
  copy_bounded(dst, N, std::string_view(src ? src : ""));
}

// The text held by a fixed field, up to its terminator or its end.
template <typename Char, std::size_t N>
std::basic_string_view<Char> field_view(const Char (&field)[N]) {
  std::size_t n = 0;
  while (n < N && field[n] != Char{}) ++n;
  return {field, n};
}

}  // namespace tolmira::text
