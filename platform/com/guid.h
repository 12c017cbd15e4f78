#pragma once
// Globally unique identifiers of classes and interfaces, and their text form
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}": hexadecimal digits of either case
// are read, upper case is written. Any other text is refused.
#include <array>
#include <compare>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/win_types.h"

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];

  friend constexpr bool operator==(const GUID&, const GUID&) = default;
  friend constexpr auto operator<=>(const GUID&, const GUID&) = default;
};

using CLSID = GUID;
using IID = GUID;
using REFGUID = const GUID&;
using REFCLSID = const CLSID&;
using REFIID = const IID&;
using LPCLSID = CLSID*;

using OLECHAR = wchar_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

constexpr GUID GUID_NULL{};
constexpr CLSID CLSID_NULL{};

namespace tolmira::com {

// Characters of the text form, without and with its terminator.
inline constexpr std::size_t kGuidTextChars = 38;
inline constexpr int kGuidBufferChars = static_cast<int>(kGuidTextChars) + 1;

namespace detail {

inline constexpr std::string_view kGuidPattern = "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";

template <typename Char>
constexpr int hex_digit(Char c) {
  if (c >= Char('0') && c <= Char('9')) return c - Char('0');
  if (c >= Char('A') && c <= Char('F')) return c - Char('A') + 10;
  if (c >= Char('a') && c <= Char('f')) return c - Char('a') + 10;
  return -1;
}

template <typename Char>
constexpr std::optional<GUID> parse_guid(std::basic_string_view<Char> text) {
  if (text.size() != kGuidTextChars) return std::nullopt;
  std::array<int, 32> digits{};
  std::size_t count = 0;
  for (std::size_t i = 0; i < kGuidTextChars; ++i) {
    if (kGuidPattern[i] != 'X') {
      if (text[i] != Char(kGuidPattern[i])) return std::nullopt;
      continue;
    }
    const int digit = hex_digit(text[i]);
    if (digit < 0) return std::nullopt;
    digits[count++] = digit;
  }
  auto field = [&digits](std::size_t first, std::size_t length) {
    DWORD value = 0;
    for (std::size_t i = first; i < first + length; ++i) value = value * 16 + static_cast<DWORD>(digits[i]);
    return value;
  };
  GUID guid{};
  guid.Data1 = field(0, 8);
  guid.Data2 = static_cast<WORD>(field(8, 4));
  guid.Data3 = static_cast<WORD>(field(12, 4));
  for (std::size_t i = 0; i < 8; ++i) guid.Data4[i] = static_cast<BYTE>(field(16 + 2 * i, 2));
  return guid;
}

}  // namespace detail

// The identifier written in `text`, or none when the text is not exactly the
// braced form.
constexpr std::optional<GUID> parse_guid(std::string_view text) { return detail::parse_guid(text); }
constexpr std::optional<GUID> parse_guid(std::wstring_view text) { return detail::parse_guid(text); }

// An identifier constant from its text; a malformed text does not compile:
//   constexpr CLSID CLSID_Thing = make_guid("{...}");
// Identifier constants are plain `constexpr` (one copy per source file), not
// `inline constexpr`: an inline variable becomes a unique symbol, and a
// library holding one is never unloaded.
consteval GUID make_guid(std::string_view text) {
  const std::optional<GUID> guid = parse_guid(text);
  if (!guid) throw "malformed GUID text";
  return *guid;
}

// The braced text form, upper case.
std::wstring guid_text(const GUID& guid);

}  // namespace tolmira::com

// CLSIDFromString: S_OK, or CO_E_CLASSSTRING (and CLSID_NULL stored) when the
// text is not the braced form; E_INVALIDARG for a null result pointer.
HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid);
// StringFromGUID2: writes the braced text with its terminator into
// `buffer`; returns the characters written counting the terminator, or 0
// when the buffer holds fewer than 39 characters.
int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int max_chars);
// StringFromCLSID: the braced text in memory from CoTaskMemAlloc, which the
// caller frees with CoTaskMemFree. E_OUTOFMEMORY, or E_INVALIDARG for a null
// result pointer.
HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text);
