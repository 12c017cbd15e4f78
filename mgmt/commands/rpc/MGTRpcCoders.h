#pragma once
// The two directions of the MGTRpc message encoding, with the same calls:
// each message is described once, by a visit function over a coder, and the
// Encoder writes it while the Decoder reads it. See MGTRpcMessages.h for the
// wire forms. A Decoder call after a failed read does nothing; the caller
// tests the reader once at the end.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>

#include "mgmt/commands/rpc/MGTRpcMessages.h"
#include "platform/rpc/marshal.h"

namespace mgtrpc {

inline constexpr std::size_t kMaxArrayLength = std::numeric_limits<std::int16_t>::max();

class Encoder {
 public:
  void number(std::int16_t value) { writer_.put_i16(value); }
  void number(std::int32_t value) { writer_.put_i32(value); }
  // Bytes without a length: a MAC.
  template <std::size_t N>
  void raw(const std::array<std::uint8_t, N>& bytes) {
    writer_.put_bytes(bytes);
  }
  // An address: its 4 bytes as they lie in memory (network order).
  void address(std::uint32_t value) {
    std::array<std::uint8_t, 4> bytes{};
    std::memcpy(bytes.data(), &value, bytes.size());
    writer_.put_bytes(bytes);
  }
  // An int16 length, then the bytes; an array beyond the int16 range is cut.
  void array(std::span<const std::uint8_t> bytes, std::size_t = kMaxArrayLength) {
    const std::size_t length = std::min(bytes.size(), kMaxArrayLength);
    writer_.put_i16(static_cast<std::int16_t>(length));
    writer_.put_bytes(bytes.first(length));
  }
  // A record in an array of its own size.
  template <class Record, class Encode, class Decode>
  void record(const Record& value, Encode encode, Decode) {
    array(encode(value));
  }
  // A presence byte, then the array when present.
  void blob(const MGTBlob& value) {
    writer_.put_u8(value ? 1 : 0);
    if (value) array(*value);
  }

  MGTBytes take() { return writer_.take(); }

 private:
  tolmira::rpc::Writer writer_;
};

class Decoder {
 public:
  explicit Decoder(tolmira::rpc::Reader& reader) : reader_(reader) {}

  void number(std::int16_t& value) { reader_.get_i16(value); }
  void number(std::int32_t& value) { reader_.get_i32(value); }
  template <std::size_t N>
  void raw(std::array<std::uint8_t, N>& bytes) {
    reader_.get_bytes(bytes);
  }
  void address(std::uint32_t& value) {
    std::array<std::uint8_t, 4> bytes{};
    if (reader_.get_bytes(bytes)) std::memcpy(&value, bytes.data(), bytes.size());
  }
  // An array of at most max_length bytes.
  void array(MGTBytes& out, std::size_t max_length = kMaxArrayLength) {
    std::span<const std::uint8_t> bytes;
    if (view(max_length, bytes)) out.assign(bytes.begin(), bytes.end());
  }
  // An array that must have exactly its record's size.
  template <std::size_t N>
  bool array(std::array<std::uint8_t, N>& out) {
    std::span<const std::uint8_t> bytes;
    if (!view(N, bytes)) return false;
    if (bytes.size() != N) {
      reader_.fail();
      return false;
    }
    std::copy(bytes.begin(), bytes.end(), out.begin());
    return true;
  }
  template <class Record, class Encode, class Decode>
  void record(Record& value, Encode encode, Decode decode) {
    decltype(encode(value)) bytes{};
    if (array(bytes)) value = decode(bytes);
  }
  void blob(MGTBlob& value) {
    std::uint8_t present = 0;
    if (!reader_.get_u8(present)) return;
    if (present > 1) {
      reader_.fail();
      return;
    }
    value.reset();
    std::span<const std::uint8_t> bytes;
    if (present == 1 && view(kMaxArrayLength, bytes)) value = MGTBytes(bytes.begin(), bytes.end());
  }

 private:
  bool view(std::size_t max_length, std::span<const std::uint8_t>& out) {
    std::int16_t length = 0;
    if (!reader_.get_i16(length)) return false;
    if (length < 0 || static_cast<std::size_t>(length) > max_length) {
      reader_.fail();
      return false;
    }
    return reader_.get_view(static_cast<std::size_t>(length), out);
  }

  tolmira::rpc::Reader& reader_;
};

}  // namespace mgtrpc
