#pragma once
// The frames of a call on the wire. Each connection carries one request and
// its answer, a reply or a fault. A frame is a 32-byte header and a body:
//
//   offset  size  field
//        0     4  magic "TRPC"
//        4     1  kind: 0 request, 2 reply, 3 fault
//        5     1  flags, always 0
//        6     2  operation number
//        8    16  interface UUID (Data1, Data2, Data3 little-endian, Data4)
//       24     2  interface major version
//       26     2  interface minor version
//       28     4  body length, at most kMaxFrameBody
//
// All integers are little-endian. A fault's body is its 32-bit status.
// Pure functions; a malformed or truncated input is refused, never read past.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/com/guid.h"
#include "platform/rpc/marshal.h"
#include "platform/rpc/rpc_status.h"

namespace tolmira::rpc {

// An interface and its version, as a server registers it and a caller names it.
struct InterfaceId {
  GUID uuid{};
  std::uint16_t major = 0;
  std::uint16_t minor = 0;

  friend bool operator==(const InterfaceId&, const InterfaceId&) = default;
};

// A client of version major.minor is served by a registration of the same
// major version and the same or a higher minor version.
bool serves(const InterfaceId& registered, const InterfaceId& requested);

enum class FrameKind : std::uint8_t { request = 0, reply = 2, fault = 3 };

struct FrameHeader {
  FrameKind kind = FrameKind::request;
  std::uint16_t operation = 0;
  InterfaceId interface;
  std::uint32_t body_length = 0;
};

inline constexpr std::size_t kFrameHeaderSize = 32;
// The largest body either side accepts; a header announcing more is refused
// before anything of the body is read.
inline constexpr std::uint32_t kMaxFrameBody = 64 * 1024;

enum class FrameError {
  none,
  truncated,      // fewer bytes than the header or the announced body
  bad_magic,      // not a frame of this protocol
  bad_kind,       // unknown kind or non-zero flags
  too_long,       // body length above kMaxFrameBody
  trailing_bytes  // more bytes than the header announces
};

struct DecodedHeader {
  FrameError error = FrameError::none;
  FrameHeader header;
};

struct DecodedFrame {
  FrameError error = FrameError::none;
  FrameHeader header;
  std::span<const std::uint8_t> body;  // a view into the input
};

std::array<std::uint8_t, kFrameHeaderSize> encode_header(const FrameHeader& header);
// Reads the first kFrameHeaderSize bytes of `input`.
DecodedHeader decode_header(std::span<const std::uint8_t> input);

// A whole frame: the header with the body's length, then the body.
Bytes encode_frame(FrameKind kind, const InterfaceId& interface, std::uint16_t operation,
                   std::span<const std::uint8_t> body);
// `input` must hold exactly one frame.
DecodedFrame decode_frame(std::span<const std::uint8_t> input);

Bytes encode_fault(const InterfaceId& interface, std::uint16_t operation, RPC_STATUS status);
// The status of a fault body; nothing when the body is not exactly 4 bytes.
std::optional<RPC_STATUS> decode_fault_body(std::span<const std::uint8_t> body);

}  // namespace tolmira::rpc
