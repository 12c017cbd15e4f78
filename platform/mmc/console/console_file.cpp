/*
 * Turns a ConsoleFile into the bytes of the layout described with its declaration, and back, and
 * moves those bytes to and from disk. Writing encodes the whole file in memory, writes it to a
 * temporary file beside the target and renames that over the target. Reading checks the size on
 * disk, reads every byte and hands them to the decoder. The decoder checks length, magic, version
 * and the stream length the file declares before it copies any field. Integers are written and
 * read low byte first through the put and get helpers.
 */
#include "platform/mmc/console/console_file.h"

#include <array>
#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/text/text.h"

namespace tolmira::mmc::console {
namespace {

// The first eight bytes of every file; the decoder compares them byte for byte.
constexpr std::array<std::uint8_t, 8> kMagic = {'T', 'M', 'C', 'O', 'N', 'S', 'O', 'L'};
// Written at offset 8; the decoder refuses any other value.
constexpr std::uint32_t kVersion = 1;

// Appends four bytes, lowest first: 0x01020304 becomes 04 03 02 01.
void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void put16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Reads four bytes starting at `at`, lowest first, with no bounds check. The decoder therefore
// calls it only after it has made sure that the whole 32-byte header is present.
std::uint32_t get32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes[at + 2]) << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

std::uint16_t get16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

}  // namespace

// The fields come out in the order 8+4+4+2+2+8+4 bytes, which is 32 and equals kConsoleFileHeader.
// The stream follows directly after them.
std::vector<std::uint8_t> encode_console_file(const ConsoleFile& file) {
  std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
  put32(out, kVersion);
  put32(out, file.snapin.Data1);
  put16(out, file.snapin.Data2);
  put16(out, file.snapin.Data3);
  out.insert(out.end(), std::begin(file.snapin.Data4), std::end(file.snapin.Data4));
  put32(out, static_cast<std::uint32_t>(file.stream.size()));
  out.insert(out.end(), file.stream.begin(), file.stream.end());
  return out;
}

std::variant<ConsoleFile, std::wstring> decode_console_file(std::span<const std::uint8_t> bytes) {
  // Checked first, so every later read at an offset up to 31 falls inside the span.
  if (bytes.size() < kConsoleFileHeader) return std::wstring(L"The file is too short to be a console file.");
  if (!std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) return std::wstring(L"The file is not a console file.");
  if (get32(bytes, 8) != kVersion) return std::wstring(L"The console file is of a version this console cannot read.");
  // N, the stream length, sits at offset 28.
  const std::uint32_t length = get32(bytes, 28);
  // Refusing a large N here keeps the sum with the header small in the size comparison that
  // follows.
  if (length > kMaxSnapinStream) return std::wstring(L"The console file is damaged: its snap-in state is too large.");
  // The size must match exactly. With N = 8 the file must be 40 bytes: 38 bytes is reported as cut
  // short and 41 as too long.
  if (bytes.size() != kConsoleFileHeader + length) {
    return std::wstring(bytes.size() < kConsoleFileHeader + length ? L"The console file is damaged: it is cut short."
                                                                   : L"The console file is damaged: it is too long.");
  }
  ConsoleFile file;
  file.snapin.Data1 = get32(bytes, 12);
  file.snapin.Data2 = get16(bytes, 16);
  file.snapin.Data3 = get16(bytes, 18);
  std::memcpy(file.snapin.Data4, bytes.data() + 20, sizeof(file.snapin.Data4));
  // Exactly N bytes remain after the header, because of the size check above.
  file.stream.assign(bytes.begin() + kConsoleFileHeader, bytes.end());
  return file;
}

std::variant<ConsoleFile, std::wstring> read_console_file(const std::filesystem::path& path) {
  std::error_code error;
  // A missing or unreadable file gives the system's error message, widened for the reason text.
  const auto size = std::filesystem::file_size(path, error);
  if (error) return L"The console file cannot be read: " + text::widen(error.message()) + L".";
  // Refused before any buffer is allocated; the limit is the largest file the decoder could
  // accept, 32 bytes plus kMaxSnapinStream.
  if (size > kConsoleFileHeader + kMaxSnapinStream) {
    return std::wstring(L"The console file is damaged: it is too large.");
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  // A read that yields fewer bytes than the size reported on disk fails here.
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    return std::wstring(L"The console file cannot be read.");
  }
  // The bytes still go through every check of the decoder.
  return decode_console_file(bytes);
}

std::wstring write_console_file(const std::filesystem::path& path, const ConsoleFile& file) {
  const std::vector<std::uint8_t> bytes = encode_console_file(file);
  std::filesystem::path temporary = path;
  // The temporary file sits beside the target: "a.msc" becomes "a.msc.tmp".
  temporary += ".tmp";
  {
    // The stream is closed at the end of this block, so the rename below acts on a complete,
    // flushed file.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())) ||
        !out.flush()) {
      return L"The console file cannot be written to " + path.wstring() + L".";
    }
  }
  std::error_code error;
  // The target is only replaced once the whole encoding has been written and flushed.
  std::filesystem::rename(temporary, path, error);
  if (error) {
    // This reuses `error`, and its result is not checked; the reason returned is the failed write.
    std::filesystem::remove(temporary, error);
    return L"The console file cannot be written to " + path.wstring() + L".";
  }
  // An empty reason means success.
  return {};
}

}  // namespace tolmira::mmc::console
