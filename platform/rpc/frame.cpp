/*
 * Encodes and decodes the call frames laid out in frame.h with the Writer and Reader of marshal.h.
 * decode_header checks a header on its own, so a receiver learns the body length before reading
 * the body. decode_frame adds the check that the input holds exactly that body. A fault is a frame
 * whose body is one 32-bit status.
 */
#include "platform/rpc/frame.h"

#include <algorithm>

namespace tolmira::rpc {

namespace {

constexpr std::uint32_t kFrameMagic = 0x43505254;  // "TRPC" in byte order

bool known_kind(std::uint8_t kind) {
  return kind == static_cast<std::uint8_t>(FrameKind::request) || kind == static_cast<std::uint8_t>(FrameKind::reply) ||
         kind == static_cast<std::uint8_t>(FrameKind::fault);
}

}  // namespace

// Example: a registration at 2.3 serves callers asking for 2.0 up to 2.3, but not 2.4, and nothing
// of 1.x or 3.x.
bool serves(const InterfaceId& registered, const InterfaceId& requested) {
  return registered.uuid == requested.uuid && registered.major == requested.major &&
         requested.minor <= registered.minor;
}

std::array<std::uint8_t, kFrameHeaderSize> encode_header(const FrameHeader& header) {
  Writer writer;
  writer.put_u32(kFrameMagic);
  writer.put_u8(static_cast<std::uint8_t>(header.kind));
  writer.put_u8(0);
  writer.put_u16(header.operation);
  writer.put_u32(header.interface.uuid.Data1);
  writer.put_u16(header.interface.uuid.Data2);
  writer.put_u16(header.interface.uuid.Data3);
  writer.put_bytes(header.interface.uuid.Data4);
  writer.put_u16(header.interface.major);
  writer.put_u16(header.interface.minor);
  writer.put_u32(header.body_length);
  std::array<std::uint8_t, kFrameHeaderSize> bytes{};
  // The fields written total 4+1+1+2+4+2+2+8+2+2+4 = 32 bytes, exactly kFrameHeaderSize, so the
  // copy fills the array.
  std::copy(writer.bytes().begin(), writer.bytes().end(), bytes.begin());
  return bytes;
}

DecodedHeader decode_header(std::span<const std::uint8_t> input) {
  if (input.size() < kFrameHeaderSize) return {FrameError::truncated, {}};
  // Reading only the first 32 bytes leaves any body out, and those bytes cover every field read
  // below.
  Reader reader(input.first(kFrameHeaderSize));
  std::uint32_t magic = 0;
  std::uint8_t kind = 0;
  std::uint8_t flags = 0;
  FrameHeader header;
  reader.get_u32(magic);
  reader.get_u8(kind);
  reader.get_u8(flags);
  reader.get_u16(header.operation);
  reader.get_u32(header.interface.uuid.Data1);
  reader.get_u16(header.interface.uuid.Data2);
  reader.get_u16(header.interface.uuid.Data3);
  reader.get_bytes(header.interface.uuid.Data4);
  reader.get_u16(header.interface.major);
  reader.get_u16(header.interface.minor);
  reader.get_u32(header.body_length);
  // Checks run in this order, so an input with a wrong magic reports bad_magic even when other
  // fields are also wrong.
  if (magic != kFrameMagic) return {FrameError::bad_magic, {}};
  if (!known_kind(kind) || flags != 0) return {FrameError::bad_kind, {}};
  if (header.body_length > kMaxFrameBody) return {FrameError::too_long, {}};
  // The cast happens only after known_kind has accepted the byte.
  header.kind = static_cast<FrameKind>(kind);
  return {FrameError::none, header};
}

Bytes encode_frame(FrameKind kind, const InterfaceId& interface, std::uint16_t operation,
                   std::span<const std::uint8_t> body) {
  const FrameHeader header{kind, operation, interface, static_cast<std::uint32_t>(body.size())};
  const auto head = encode_header(header);
  Bytes frame(head.begin(), head.end());
  frame.insert(frame.end(), body.begin(), body.end());
  return frame;
}

DecodedFrame decode_frame(std::span<const std::uint8_t> input) {
  const DecodedHeader decoded = decode_header(input);
  if (decoded.error != FrameError::none) return {decoded.error, {}, {}};
  const std::size_t body_length = decoded.header.body_length;
  // This cannot underflow, because decode_header refused inputs shorter than the header.
  const std::size_t available = input.size() - kFrameHeaderSize;
  if (available < body_length) return {FrameError::truncated, {}, {}};
  if (available > body_length) return {FrameError::trailing_bytes, {}, {}};
  // The body is a view into input and lasts only as long as the input buffer.
  return {FrameError::none, decoded.header, input.subspan(kFrameHeaderSize, body_length)};
}

Bytes encode_fault(const InterfaceId& interface, std::uint16_t operation, RPC_STATUS status) {
  Writer body;
  body.put_i32(status);
  return encode_frame(FrameKind::fault, interface, operation, body.bytes());
}

std::optional<RPC_STATUS> decode_fault_body(std::span<const std::uint8_t> body) {
  Reader reader(body);
  std::int32_t status = 0;
  reader.get_i32(status);
  // The reader must have used all of the body, so a body shorter or longer than the 4 status bytes
  // yields nothing.
  if (!reader.finished()) return std::nullopt;
  return status;
}

}  // namespace tolmira::rpc
