// Fuzz entry for the console file: any bytes must decode without fault, and
// a file that decodes must encode back to the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

#include "platform/mmc/console/console_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tolmira::mmc::console;
  const auto holds = [](bool condition) {
    if (!condition) __builtin_trap();
  };
  const std::span<const std::uint8_t> input(data, size);
  const auto decoded = decode_console_file(input);
  if (const auto* file = std::get_if<ConsoleFile>(&decoded)) {
    holds(file->stream.size() <= kMaxSnapinStream);
    const auto again = encode_console_file(*file);
    holds(std::equal(again.begin(), again.end(), input.begin(), input.end()));
  } else {
    holds(!std::get<std::wstring>(decoded).empty());
  }
  return 0;
}
