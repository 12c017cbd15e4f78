/*
 * Encodes integers little-endian into a growing byte vector and decodes them from a borrowed span,
 * whatever the host's byte order. A Writer only appends, and counted arrays and strings go out as
 * a u32 count followed by their raw bytes. Every Reader read goes through take, which advances a
 * cursor and latches a sticky failure flag, so a decoder can chain its reads and check the flag
 * once at the end. Signed values are the unsigned bit patterns reinterpreted.
 */
#include "platform/rpc/marshal.h"

#include <algorithm>

namespace tolmira::rpc {

namespace {

template <typename T>
void put_little_endian(Bytes& bytes, T value) {
  // Byte i carries bits 8*i to 8*i+7, lowest first, so a u16 0x1234 appends 0x34 and then 0x12.
  for (std::size_t i = 0; i < sizeof(T); ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

template <typename T>
T little_endian(std::span<const std::uint8_t> bytes) {
  T value = 0;
  // Each byte is widened to T before its shift and OR'd into place, so bytes {0x34, 0x12} give
  // 0x1234. The caller must pass at least sizeof(T) bytes.
  for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(static_cast<T>(bytes[i]) << (8 * i));
  return value;
}

}  // namespace

void Writer::put_u8(std::uint8_t value) { bytes_.push_back(value); }
void Writer::put_u16(std::uint16_t value) { put_little_endian(bytes_, value); }
void Writer::put_u32(std::uint32_t value) { put_little_endian(bytes_, value); }
void Writer::put_u64(std::uint64_t value) { put_little_endian(bytes_, value); }

void Writer::put_bytes(std::span<const std::uint8_t> bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }

void Writer::put_counted_bytes(std::span<const std::uint8_t> bytes) {
  put_u32(static_cast<std::uint32_t>(bytes.size()));
  put_bytes(bytes);
}

void Writer::put_string(std::string_view text) {
  put_counted_bytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

bool Reader::take(std::size_t count, std::span<const std::uint8_t>& out) {
  // Comparing count with the bytes left, rather than adding count to position_, keeps a huge count
  // from wrapping around. A reader that has already failed refuses even a zero-byte read.
  if (!ok_ || count > input_.size() - position_) {
    ok_ = false;
    return false;
  }
  out = input_.subspan(position_, count);
  position_ += count;
  return true;
}

bool Reader::get_u8(std::uint8_t& value) {
  std::span<const std::uint8_t> bytes;
  if (!take(1, bytes)) return false;
  value = bytes[0];
  return true;
}

bool Reader::get_u16(std::uint16_t& value) {
  std::span<const std::uint8_t> bytes;
  if (!take(2, bytes)) return false;
  value = little_endian<std::uint16_t>(bytes);
  return true;
}

bool Reader::get_i16(std::int16_t& value) {
  std::uint16_t raw = 0;
  if (!get_u16(raw)) return false;
  value = static_cast<std::int16_t>(raw);
  return true;
}

bool Reader::get_u32(std::uint32_t& value) {
  std::span<const std::uint8_t> bytes;
  if (!take(4, bytes)) return false;
  value = little_endian<std::uint32_t>(bytes);
  return true;
}

bool Reader::get_i32(std::int32_t& value) {
  std::uint32_t raw = 0;
  if (!get_u32(raw)) return false;
  value = static_cast<std::int32_t>(raw);
  return true;
}

bool Reader::get_u64(std::uint64_t& value) {
  std::span<const std::uint8_t> bytes;
  if (!take(8, bytes)) return false;
  value = little_endian<std::uint64_t>(bytes);
  return true;
}

bool Reader::get_bytes(std::span<std::uint8_t> out) {
  std::span<const std::uint8_t> bytes;
  if (!take(out.size(), bytes)) return false;
  std::copy(bytes.begin(), bytes.end(), out.begin());
  return true;
}

bool Reader::get_view(std::size_t count, std::span<const std::uint8_t>& out) { return take(count, out); }

bool Reader::get_counted_bytes(Bytes& out, std::size_t max_count) {
  std::uint32_t count = 0;
  if (!get_u32(count)) return false;
  // The count is checked before take, so an oversized count fails the reader at once and nothing
  // of the array is consumed or copied.
  if (count > max_count) {
    ok_ = false;
    return false;
  }
  std::span<const std::uint8_t> bytes;
  if (!take(count, bytes)) return false;
  out.assign(bytes.begin(), bytes.end());
  return true;
}

bool Reader::get_string(std::string& out, std::size_t max_count) {
  Bytes bytes;
  if (!get_counted_bytes(bytes, max_count)) return false;
  // The bytes are copied as they are: no text encoding is checked, and embedded zero bytes stay in
  // the string.
  out.assign(bytes.begin(), bytes.end());
  return true;
}

}  // namespace tolmira::rpc
