/*
 * Converts between string values and their stored bytes, wchar_t characters each ended by a null.
 * The builders append characters plus terminators. The lenient readers keep what they can, while
 * the canonical readers return nothing unless the bytes are in the exact terminated form, so a
 * caller can tell when a value has a faithful text form.
 */
#include "platform/registry/value_codec.h"

#include <cstring>

namespace tolmira::registry::detail {

namespace {

void append_chars(std::vector<BYTE>& out, std::wstring_view chars) {
  const auto* first = reinterpret_cast<const BYTE*>(chars.data());
  out.insert(out.end(), first, first + chars.size() * sizeof(wchar_t));
}

std::vector<std::wstring> split_at_nulls(std::wstring_view chars) {
  std::vector<std::wstring> items;
  std::size_t start = 0;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (chars[i] == L'\0') {
      items.emplace_back(chars.substr(start, i - start));
      start = i + 1;
    }
  }
  // Text after the last null still counts as an item, and adjacent nulls give empty items:
  // "a\0\0b" splits into a, empty, b.
  if (start < chars.size()) items.emplace_back(chars.substr(start));
  return items;
}

// The characters of `bytes`; a trailing partial character is dropped.
std::wstring bytes_to_chars(std::span<const BYTE> bytes) {
  std::wstring chars(bytes.size() / sizeof(wchar_t), L'\0');
  if (!chars.empty()) std::memcpy(chars.data(), bytes.data(), chars.size() * sizeof(wchar_t));
  return chars;
}

}  // namespace

std::vector<BYTE> string_bytes(std::wstring_view text) {
  std::vector<BYTE> out;
  out.reserve((text.size() + 1) * sizeof(wchar_t));
  append_chars(out, text);
  // A view of length one holds the terminating null itself, which a plain L"" view would leave
  // out.
  append_chars(out, std::wstring_view(L"", 1));
  return out;
}

std::vector<BYTE> multi_string_bytes(std::span<const std::wstring> items) {
  std::vector<BYTE> out;
  for (const auto& item : items) {
    append_chars(out, item);
    append_chars(out, std::wstring_view(L"", 1));
  }
  append_chars(out, std::wstring_view(L"", 1));
  return out;
}

std::wstring string_from_bytes(std::span<const BYTE> bytes) {
  std::wstring chars = bytes_to_chars(bytes);
  // Cuts at the first null, so both the terminator and anything stored after it are dropped.
  chars.resize(std::wcslen(chars.c_str()));
  return chars;
}

std::vector<std::wstring> multi_string_from_bytes(std::span<const BYTE> bytes) {
  std::vector<std::wstring> items;
  for (auto& item : split_at_nulls(bytes_to_chars(bytes))) {
    // Stops at the first empty item, where the list's closing null falls; the bytes of
    // "a\0\0b\0\0" give only a.
    if (item.empty()) break;
    items.push_back(std::move(item));
  }
  return items;
}

std::optional<std::wstring> canonical_string(std::span<const BYTE> bytes) {
  if (bytes.size() % sizeof(wchar_t) != 0) return std::nullopt;
  std::wstring chars = bytes_to_chars(bytes);
  // The only null must be the last character: "ab\0" passes, while "a\0\0" and empty bytes are
  // refused.
  if (chars.empty() || chars.find(L'\0') != chars.size() - 1) return std::nullopt;
  chars.pop_back();
  return chars;
}

std::optional<std::vector<std::wstring>> canonical_multi_string(std::span<const BYTE> bytes) {
  if (bytes.empty() || bytes.size() % sizeof(wchar_t) != 0) return std::nullopt;
  std::wstring chars = bytes_to_chars(bytes);
  if (chars == std::wstring_view(L"", 1)) return std::vector<std::wstring>{};
  if (chars.size() < 2 || chars[chars.size() - 1] != L'\0' || chars[chars.size() - 2] != L'\0') {
    return std::nullopt;
  }
  // Dropping one of the two final nulls leaves each item with its own terminator, so "a\0b\0\0"
  // splits into a and b with no trailing empty item.
  chars.pop_back();
  std::vector<std::wstring> items = split_at_nulls(chars);
  for (const auto& item : items) {
    if (item.empty()) return std::nullopt;
  }
  return items;
}

}  // namespace tolmira::registry::detail
