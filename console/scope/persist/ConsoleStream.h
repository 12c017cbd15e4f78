#pragma once
// The snap-in's part of a console file: the database nodes under the console
// root, as a count and one fixed record per node (all integers 32-bit
// little-endian, all text UTF-16LE):
//   0     4      int32 N, the number of database nodes
//   4     1290N  the records, in the order of the nodes
// and per record:
//   0     4      int32 database type, as in DBCONNECTINFO
//   4     520    WCHAR[260] server name or database file, terminated inside
//   524   256    WCHAR[128] node name, terminated inside
//   780   510    WCHAR[255] description: the first 255 characters of the
//                connection record's 256
// Pure functions, apart from any console object, so that the decoder is
// fuzzed. The decoder refuses what is not such a stream: too short, more
// bytes than the records, a count out of range, an unknown database type, a
// server or name without terminator, an empty name, control characters or
// broken UTF-16 in a text.
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

inline constexpr std::size_t kConsoleRecordSize = 1290;
inline constexpr std::size_t kConsoleServerChars = 260;
inline constexpr std::size_t kConsoleNameChars = 128;
inline constexpr std::size_t kConsoleDescriptionChars = 255;
// More databases than a console ever holds: a larger count is damage.
inline constexpr std::int32_t kMaxConsoleDatabases = 1000;
inline constexpr std::size_t kMaxConsoleStreamSize = 4 + kConsoleRecordSize * kMaxConsoleDatabases;

struct ConsoleNodeRecord {
  std::int32_t type = 0;
  std::wstring server;
  std::wstring name;
  std::wstring description;

  bool operator==(const ConsoleNodeRecord&) const = default;
};

// The stream of the records; texts longer than their field are cut at the
// field (a 255-character description is written without terminator).
std::vector<std::uint8_t> EncodeConsoleStream(std::span<const ConsoleNodeRecord> records);

// The records of a stream, or the text that says why it is refused.
std::variant<std::vector<ConsoleNodeRecord>, std::wstring> DecodeConsoleStream(std::span<const std::uint8_t> bytes);
