/*
 * Reads the option pairs of a read request and builds the transfer settings from them. Each pair's
 * name is matched in ASCII case against the four known options, and its value must be a plain
 * decimal number. A kept option is clamped or dropped, then echoed into accepted for the OACK.
 */
#include "platform/tftp/tftp_options.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/text/ascii_case.h"
#include "platform/text/text.h"

namespace tolmira::tftp {

namespace {

// A decimal value without sign or other characters.
std::optional<std::uint64_t> Number(const std::string& text) {
  std::uint64_t value = 0;
  // from_chars stops at the first character that is not a digit and reports overflow. The end
  // check then rejects trailing text, so "512" gives 512, while "12x", "-5" and a value above
  // 2^64-1 give nothing.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The enumerators index both kKnownNames and the seen flags, so the two lists must keep the same
// order, with kKnownCount last.
enum Known { kBlockSize, kTransferSize, kTimeout, kWindowSize, kKnownCount };
constexpr std::wstring_view kKnownNames[kKnownCount] = {L"blksize", L"tsize", L"timeout", L"windowsize"};

// Names compare in ASCII only: a letter whose case maps to an ASCII one
// (U+017F long s to S) is another letter, and the name another option.
std::optional<Known> KnownOption(const std::string& name) {
  const std::wstring wide = tolmira::text::widen(name);
  for (int known = 0; known < kKnownCount; ++known) {
    if (tolmira::text::ascii_iequals(wide, kKnownNames[known])) return static_cast<Known>(known);
  }
  return std::nullopt;
}

}  // namespace

TransferSettings NegotiateOptions(const Options& requested, std::optional<std::uint64_t> size) {
  TransferSettings settings;
  bool seen[kKnownCount] = {};
  for (const auto& [name, text] : requested) {
    const auto known = KnownOption(name);
    // std::exchange marks the option seen and returns its earlier flag. A repeat is therefore
    // skipped even when the first occurrence had a bad value and added nothing.
    if (!known || std::exchange(seen[*known], true)) continue;
    const auto value = Number(text);
    if (!value) continue;
    switch (*known) {
      case kBlockSize:
        // A block size below 8 is dropped and one above 65464 is lowered: 70000 is answered as
        // 65464.
        if (*value < kMinBlockSize) break;
        settings.blockSize = static_cast<std::size_t>(std::min<std::uint64_t>(*value, kMaxBlockSize));
        settings.accepted.emplace_back(name, std::to_string(settings.blockSize));
        break;
      case kTransferSize:
        // The client's value only has to be a number. The answer is the server's size, or no
        // answer at all when that size is unknown.
        if (size) settings.accepted.emplace_back(name, std::to_string(*size));
        break;
      case kTimeout:
        if (*value < 1 || *value > static_cast<std::uint64_t>(kMaxTimeout.count())) break;
        settings.timeout = std::chrono::seconds(*value);
        // The text is echoed as sent, so "05" is answered "05".
        settings.accepted.emplace_back(name, text);
        break;
      case kWindowSize:
        // A window above 65535 is dropped, and one from 65 to 65535 is lowered to 64.
        if (*value < 1 || *value > 65535) break;
        settings.windowSize = static_cast<std::size_t>(std::min<std::uint64_t>(*value, kMaxWindowSize));
        settings.accepted.emplace_back(name, std::to_string(settings.windowSize));
        break;
      case kKnownCount:
        break;
    }
  }
  return settings;
}

}  // namespace tolmira::tftp
