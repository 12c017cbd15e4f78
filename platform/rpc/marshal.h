#pragma once
// The typed encoding of call arguments: every integer little-endian whatever
// the host, fixed records as their bytes, byte arrays and strings preceded by
// a 32-bit count. Pure functions over memory; no I/O.
//
// A Reader never reads past its input: a read that does not fit fails, and
// once one read has failed every later one fails too, so a decoder may make
// all its reads and test ok() once at the end.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolmira::rpc {

using Bytes = std::vector<std::uint8_t>;

class Writer {
 public:
  void put_u8(std::uint8_t value);
  void put_u16(std::uint16_t value);
  void put_i16(std::int16_t value) { put_u16(static_cast<std::uint16_t>(value)); }
  void put_u32(std::uint32_t value);
  void put_i32(std::int32_t value) { put_u32(static_cast<std::uint32_t>(value)); }
  void put_u64(std::uint64_t value);
  // A fixed record: its bytes, no count.
  void put_bytes(std::span<const std::uint8_t> bytes);
  // A 32-bit count, then the bytes.
  void put_counted_bytes(std::span<const std::uint8_t> bytes);
  // A 32-bit byte count, then the 8-bit text without a terminator.
  void put_string(std::string_view text);

  const Bytes& bytes() const { return bytes_; }
  Bytes take() { return std::move(bytes_); }

 private:
  Bytes bytes_;
};

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> input) : input_(input) {}

  bool get_u8(std::uint8_t& value);
  bool get_u16(std::uint16_t& value);
  bool get_i16(std::int16_t& value);
  bool get_u32(std::uint32_t& value);
  bool get_i32(std::int32_t& value);
  bool get_u64(std::uint64_t& value);
  // Exactly `out.size()` bytes of a fixed record.
  bool get_bytes(std::span<std::uint8_t> out);
  // A view of the next `count` bytes, valid as long as the input.
  bool get_view(std::size_t count, std::span<const std::uint8_t>& out);
  // A counted byte array of at most `max_count` bytes.
  bool get_counted_bytes(Bytes& out, std::size_t max_count);
  // A counted text of at most `max_count` bytes.
  bool get_string(std::string& out, std::size_t max_count);

  // Marks the input as malformed, for a value that decodes but is not
  // allowed: every later read fails.
  void fail() { ok_ = false; }

  bool ok() const { return ok_; }
  std::size_t remaining() const { return ok_ ? input_.size() - position_ : 0; }
  // True when every read succeeded and the whole input was read.
  bool finished() const { return ok_ && position_ == input_.size(); }

 private:
  bool take(std::size_t count, std::span<const std::uint8_t>& out);

  std::span<const std::uint8_t> input_;
  std::size_t position_ = 0;
  bool ok_ = true;
};

}  // namespace tolmira::rpc
