#pragma once
// The console file: the snap-in the console holds, by class id, and the
// state the snap-in saved through IPersistStream. Little-endian:
//   0   8   magic "TMCONSOL"
//   8   4   format version, 1
//   12  16  the snap-in's class id (Data1, Data2, Data3 little-endian, Data4)
//   28  4   N, the length of the snap-in's stream
//   32  N   the stream
// Nothing else is written: the snap-in decides what its stream holds. The
// decoder refuses a file that is shorter or longer than it says, of another
// magic or version, or whose stream is larger than kMaxSnapinStream.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/com/guid.h"

namespace tolmira::mmc::console {

inline constexpr std::size_t kConsoleFileHeader = 32;
inline constexpr std::uint32_t kMaxSnapinStream = 16u << 20;

struct ConsoleFile {
  CLSID snapin{};
  std::vector<std::uint8_t> stream;
};

std::vector<std::uint8_t> encode_console_file(const ConsoleFile& file);
// The file, or the reason it is refused.
std::variant<ConsoleFile, std::wstring> decode_console_file(std::span<const std::uint8_t> bytes);

// Reads and decodes a file from disk (a file larger than any console file
// is refused unread).
std::variant<ConsoleFile, std::wstring> read_console_file(const std::filesystem::path& path);
// Writes the file through a temporary file renamed over it; the reason on
// failure, empty on success.
std::wstring write_console_file(const std::filesystem::path& path, const ConsoleFile& file);

}  // namespace tolmira::mmc::console
