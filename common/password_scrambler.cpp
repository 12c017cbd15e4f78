/*
 * ScramblePassword narrows the password to 8-bit text, inverts each byte and writes it as two
 * kDigits characters. UnscramblePasswordText reverses this pair by pair and widens the bytes back.
 * UnscramblePassword wraps it for callers that need a C string, keeping the result in a per-thread
 * PlainBuffer. That buffer is zero-filled on each call and when the thread ends.
 */
#include "common/password_scrambler.h"

#include <algorithm>

#include "platform/text/text.h"

namespace {

constexpr wchar_t kDigits[] = L"0123456789ABCDEF";

std::optional<unsigned> hex_value(wchar_t c) {
  if (c >= L'0' && c <= L'9') return static_cast<unsigned>(c - L'0');
  if (c >= L'A' && c <= L'F') return static_cast<unsigned>(c - L'A' + 10);
  if (c >= L'a' && c <= L'f') return static_cast<unsigned>(c - L'a' + 10);
  return std::nullopt;
}

// Wipes the last password of a thread when the thread ends.
struct PlainBuffer {
  std::wstring text;
  void wipe() { std::fill(text.begin(), text.end(), L'\0'); }
  ~PlainBuffer() { wipe(); }
};

}  // namespace

std::wstring ScramblePassword(std::wstring_view plain) {
  const std::string bytes = tolmira::text::narrow(plain);
  std::wstring scrambled;
  scrambled.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    // For 'a' (0x61) the inverted byte is 0x9E, written as '9' then 'E'.
    const auto inverted = static_cast<unsigned char>(~static_cast<unsigned char>(c));
    scrambled += kDigits[inverted >> 4];
    scrambled += kDigits[inverted & 0x0F];
  }
  return scrambled;
}

std::optional<std::wstring> UnscramblePasswordText(std::wstring_view scrambled) {
  if (scrambled.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(scrambled.size() / 2);
  for (std::size_t i = 0; i < scrambled.size(); i += 2) {
    const auto high = hex_value(scrambled[i]);
    const auto low = hex_value(scrambled[i + 1]);
    // One bad digit anywhere rejects the whole text; no partial password is returned.
    if (!high || !low) return std::nullopt;
    // Inverting again restores the byte: "9E" gives ~0x9E & 0xFF = 0x61, 'a'.
    bytes += static_cast<char>(~(*high << 4 | *low) & 0xFF);
  }
  std::wstring plain = tolmira::text::widen(bytes);
  // The narrow copy is zero-filled before it is freed, so the plain bytes do not linger in
  // released memory.
  std::fill(bytes.begin(), bytes.end(), '\0');
  return plain;
}

const wchar_t* UnscramblePassword(std::wstring_view scrambled) {
  thread_local PlainBuffer buffer;
  // Wiping before the checks means a rejected text also clears the previous password from the
  // buffer.
  buffer.wipe();
  if (scrambled.size() > kMaxScrambledChars) return nullptr;
  auto plain = UnscramblePasswordText(scrambled);
  if (!plain) return nullptr;
  buffer.text.assign(*plain);
  // The temporary copy is zeroed too; only the thread's buffer keeps the plain text.
  std::fill(plain->begin(), plain->end(), L'\0');
  return buffer.text.c_str();
}
