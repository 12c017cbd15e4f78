#pragma once
// The TFTP packet (RFC 1350, options RFC 2347): pure functions from bytes to
// a record and back, with no sockets.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolmira::tftp {

enum class Opcode : std::uint16_t { rrq = 1, wrq = 2, data = 3, ack = 4, error = 5, oack = 6 };

enum ErrorCode : std::uint16_t {
  kNotDefined = 0,
  kFileNotFound = 1,
  kAccessViolation = 2,
  kDiskFull = 3,
  kIllegalOperation = 4,
  kUnknownTransferId = 5,
  kFileExists = 6,
  kNoSuchUser = 7,
  kOptionRefused = 8,
};

using Bytes = std::vector<std::uint8_t>;
// Option names and values as sent; names compare without regard to case.
using Options = std::vector<std::pair<std::string, std::string>>;

struct Request {
  Opcode opcode = Opcode::rrq;  // rrq or wrq
  std::string filename;
  std::string mode;             // lower case
  Options options;
  bool operator==(const Request&) const = default;
};

struct Ack {
  std::uint16_t block = 0;
};

struct Error {
  std::uint16_t code = 0;
  std::string message;
};

struct Data {
  std::uint16_t block = 0;
  Bytes payload;
};

// The opcode of a packet, nothing when it has fewer than two bytes or an
// unknown opcode.
std::optional<Opcode> PacketOpcode(std::span<const std::uint8_t> packet);

// A read or write request: opcode, file name, mode and option pairs, each a
// NUL-terminated text. Nothing when a text is missing its terminator, the
// file name or mode is empty, or an option lacks its value.
std::optional<Request> DecodeRequest(std::span<const std::uint8_t> packet);
std::optional<Ack> DecodeAck(std::span<const std::uint8_t> packet);
// The message may lack its terminator.
std::optional<Error> DecodeError(std::span<const std::uint8_t> packet);
std::optional<Data> DecodeData(std::span<const std::uint8_t> packet);
std::optional<Options> DecodeOack(std::span<const std::uint8_t> packet);

Bytes EncodeRequest(const Request& request);
Bytes EncodeData(std::uint16_t block, std::span<const std::uint8_t> payload);
Bytes EncodeAck(std::uint16_t block);
Bytes EncodeError(std::uint16_t code, std::string_view message);
Bytes EncodeOack(const Options& options);

}  // namespace tolmira::tftp
