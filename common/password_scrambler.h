#pragma once
// The stored form of passwords: two upper-case hexadecimal digits per byte of
// the password's 8-bit (UTF-8) text, each byte bit-inverted ("abc" is stored
// as "9E9D9C"). An empty password is stored as an empty text.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

std::wstring ScramblePassword(std::wstring_view plain);

// The plain password, or nothing for a text of odd length or with a
// character that is not a hexadecimal digit (either case).
std::optional<std::wstring> UnscramblePasswordText(std::wstring_view scrambled);

// The longest stored text that UnscramblePassword accepts.
inline constexpr std::size_t kMaxScrambledChars = 1024;

// The plain password in a buffer of the calling thread, valid until that
// thread's next call; nullptr for a malformed text or one longer than
// kMaxScrambledChars. The previous password is wiped from the buffer first.
const wchar_t* UnscramblePassword(std::wstring_view scrambled);
