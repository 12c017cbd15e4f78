// Fuzz entry for the lines of PreInit.Txt: each line of any text (cut as the
// preload cuts it) must read without fault, and a pair that reads must name
// a usable address and read back the same from its written form.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "mgmt/snmp/terminal/MacIpText.h"

namespace {

// The preload reads lines of at most this many characters.
constexpr std::size_t kLineChars = 319;

void require(bool condition) {
  if (!condition) __builtin_trap();
}

void check_line(std::string line) {
  MacIpEntry entry{};
  if (ParseMACIPBuf(line.data(), &entry) != 1) return;
  require(entry.ip != 0 && entry.ip != 0xFFFFFFFFu);
  std::string written = MacToText(entry.mac) + ":" + IpToText(entry.ip);
  MacIpEntry again{};
  require(ParseMACIPBuf(written.data(), &again) == 1);
  require(std::memcmp(again.mac, entry.mac, sizeof entry.mac) == 0 && again.ip == entry.ip);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size() - 1);
    check_line(std::string(text.substr(0, std::min(end + 1, kLineChars))));
    text.remove_prefix(end + 1);
  }
  return 0;
}
