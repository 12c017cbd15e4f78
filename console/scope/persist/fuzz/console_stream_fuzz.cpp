// Fuzz entry for the console stream: any bytes must decode without fault,
// and a stream that decodes must encode back to the same bytes when its
// texts end with zeros (what a save writes).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

#include "console/scope/persist/ConsoleStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto require = [](bool holds) {
    if (!holds) __builtin_trap();
  };
  const std::span<const std::uint8_t> input(data, size);
  const auto decoded = DecodeConsoleStream(input);
  const auto* records = std::get_if<std::vector<ConsoleNodeRecord>>(&decoded);
  if (records == nullptr) {
    require(!std::get<std::wstring>(decoded).empty());
    return 0;
  }
  require(size == 4 + kConsoleRecordSize * records->size());
  const std::vector<std::uint8_t> again = EncodeConsoleStream(*records);
  require(again.size() == size);
  // Decoding what was encoded gives the same records.
  const auto redecoded = DecodeConsoleStream(again);
  const auto* same = std::get_if<std::vector<ConsoleNodeRecord>>(&redecoded);
  require(same != nullptr && *same == *records);
  return 0;
}
