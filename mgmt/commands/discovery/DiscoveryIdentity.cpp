#include "mgmt/commands/discovery/DiscoveryIdentity.h"

#include <cctype>
#include <cstdint>

#include "mgmt/commands/handlers/CommandParameters.h"

namespace {

constexpr std::string_view kHexPlatform = "OZU";
constexpr std::string_view kNoHexValue = "00 00 00 00 ";
constexpr int kHighestKnownOemId = 11;
constexpr int kGenericOemId = 99;

// Where the ids lie: the bit offset in a decimal value, the two digits'
// position in a hexadecimal text.
struct IdPlace {
  int shift;
  std::size_t digits;
};
constexpr IdPlace kOemPlace{24, 10};
constexpr IdPlace kPlatformPlace{8, 4};

// The decimal value of a text as 32 bits, or none when it does not start
// with a digit.
std::optional<std::uint32_t> DecimalValue(std::string_view text) {
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text.front()))) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    value = (value * 10 + static_cast<std::uint64_t>(c - '0')) & 0xFFFFFFFFu;
  }
  return static_cast<std::uint32_t>(value);
}

// The decimal number that the two characters at `position` begin with;
// kIdUnknown when the text is too short or they begin with no digit.
int TwoDigitsAt(std::string_view text, std::size_t position) {
  if (text.size() < position + 2) return kIdUnknown;
  const unsigned char tens = static_cast<unsigned char>(text[position]);
  const unsigned char ones = static_cast<unsigned char>(text[position + 1]);
  if (!std::isdigit(tens)) return kIdUnknown;
  return std::isdigit(ones) ? (tens - '0') * 10 + (ones - '0') : tens - '0';
}

int ByteOfDecimal(std::string_view kver, int shift) {
  if (kver == "0") return kIdNone;
  const std::optional<std::uint32_t> value = DecimalValue(kver);
  if (!value) return kIdUnknown;
  return static_cast<int>((*value >> shift) & 0xFFu);
}

}  // namespace

int OemIdOf(std::string_view platform, std::optional<std::string_view> kver, bool buildNumberAnswers) {
  if (platform.empty()) return kIdUnknown;
  if (SameWord(platform, kHexPlatform)) {
    if (!kver) return kIdUnknown;
    if (*kver == kNoHexValue) return kIdNone;
    return TwoDigitsAt(*kver, kOemPlace.digits);
  }
  if (!kver) return buildNumberAnswers ? kIdNone : kIdUnknown;
  return ByteOfDecimal(*kver, kOemPlace.shift);
}

int PlatformIdOf(std::string_view platform, std::optional<std::string_view> kver) {
  if (platform.empty() || !kver) return kIdUnknown;
  if (SameWord(platform, kHexPlatform)) {
    if (*kver == kNoHexValue) return kIdUnknown;
    return TwoDigitsAt(*kver, kPlatformPlace.digits);
  }
  return ByteOfDecimal(*kver, kPlatformPlace.shift);
}

bool IsValidOemId(int id) { return id != kIdUnknown && (id <= kHighestKnownOemId || id == kGenericOemId); }
