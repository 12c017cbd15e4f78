#pragma once
// The packets of a TFTP reader as the benchmarks' clients send and read them
// (written apart from the project's own TFTP code, which they measure): the
// read request with its options, the acknowledgement, and the options an
// option acknowledgement names.
#include <strings.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bench_tftp {

inline constexpr std::uint16_t kServerPort = 69;
enum Opcode : std::uint16_t { rrq = 1, data = 3, ack = 4, error = 5, oack = 6 };

using Options = std::vector<std::pair<std::string, std::string>>;

// A read request for `file` in octet mode with `options` (name, value).
inline std::vector<std::uint8_t> ReadRequest(const std::string& file, const Options& options) {
  std::vector<std::uint8_t> packet{0, rrq};
  const auto text = [&packet](const std::string& part) {
    packet.insert(packet.end(), part.begin(), part.end());
    packet.push_back(0);
  };
  text(file);
  text("octet");
  for (const auto& [name, value] : options) {
    text(name);
    text(value);
  }
  return packet;
}

inline std::array<std::uint8_t, 4> Ack(std::uint16_t block) {
  return {0, ack, static_cast<std::uint8_t>(block >> 8), static_cast<std::uint8_t>(block)};
}

inline std::uint16_t OpcodeOf(const std::uint8_t* packet) {
  return static_cast<std::uint16_t>((packet[0] << 8) | packet[1]);
}

// The block number of a DATA packet.
inline std::uint16_t BlockOf(const std::uint8_t* packet) {
  return static_cast<std::uint16_t>((packet[2] << 8) | packet[3]);
}

// The value an option acknowledgement's options (the bytes after its
// opcode) give the option `name`, compared without regard to case.
inline std::optional<std::string> OptionValue(const std::uint8_t* options, std::size_t size, const char* name) {
  std::vector<std::string> parts;
  for (std::size_t at = 0; at < size;) {
    const auto* end = static_cast<const std::uint8_t*>(std::memchr(options + at, 0, size - at));
    if (end == nullptr) break;
    parts.emplace_back(options + at, end);
    at = static_cast<std::size_t>(end - options) + 1;
  }
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (strcasecmp(parts[i].c_str(), name) == 0) return parts[i + 1];
  }
  return std::nullopt;
}

}  // namespace bench_tftp
