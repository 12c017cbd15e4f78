#include "console/util/system/PasswordScrambling.h"

#include <algorithm>

#include "common/password_scrambler.h"

namespace quillane {
namespace {

// Overwrites the previous content before it is replaced, so that no plain
// password stays behind in freed memory.
const wchar_t* Store(std::wstring& buffer, std::wstring text) {
  std::fill(buffer.begin(), buffer.end(), L'\0');
  buffer.swap(text);
  std::fill(text.begin(), text.end(), L'\0');
  return buffer.c_str();
}

}  // namespace

const wchar_t* ScrambleString(std::wstring_view plain) {
  static std::wstring buffer;
  return Store(buffer, ScramblePassword(plain));
}

const wchar_t* UnscrambleString(std::wstring_view scrambled) {
  static std::wstring buffer;
  return Store(buffer, UnscramblePasswordText(scrambled).value_or(L""));
}

std::wstring UnscrambleToCString(std::wstring_view scrambled) { return UnscrambleString(scrambled); }

}  // namespace quillane
